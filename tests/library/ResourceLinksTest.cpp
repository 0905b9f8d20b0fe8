/*
 * Checks what a clicked link on a resource page leads to, judged by its address and the list of
 * service hosts, and which links are found in a page's HTML.
 */
#include "library/ResourceLinks.h"

#include <gtest/gtest.h>

namespace {

using resource_links::Action;

TEST(ResourceLinks, WhatAClickedLinkDoes)
{
    const QStringList service{QStringLiteral("www.service.example")};
    struct Case {
        const char* url;
        Action action;
    };
    // A sample is installed only over http or https from a host that equals a listed one, whatever
    // its case; a host that merely begins with the listed name is ignored. Ordinary pages may be
    // opened on other hosts too.
    const Case cases[] = {
        {"http://www.service.example/samples/model12.tpl", Action::InstallSample},
        {"https://WWW.SERVICE.EXAMPLE/get?f=model", Action::InstallSample},
        {"http://other.example/model12.tpl", Action::Ignore},
        {"http://www.service.example.evil.example/model.tpl", Action::Ignore},
        {"http://www.service.example/page2.html", Action::Navigate},
        {"https://other.example/", Action::Navigate},
        {"file:///etc/model.tpl", Action::Ignore},
        {"javascript:alert(1)", Action::Ignore},
        {"ftp://www.service.example/model.tpl", Action::Ignore},
        {"", Action::Ignore},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resource_links::Decide(QUrl(QString::fromUtf8(c.url)), service), c.action) << c.url;
    EXPECT_EQ(resource_links::Decide(QUrl("http://www.service.example/model.tpl"), {}), Action::Ignore);
}

TEST(ResourceLinks, LinksOfAPage)
{
    const QString html = QStringLiteral(
        "<p><a href=\"page2.html\">第二页</a> <A HREF='/samples/model1.tpl'><img src=x.jpg></A>"
        "<a name=top>no href</a><a class=x href=http://other.example/a?b=1&amp;c=2>Other <b>site</b></a>"
        "<a href=\"\">empty</a></p>");
    // Of the five anchors, the one without an href and the one with an empty href are dropped.
    // Relative addresses resolve against the page: page2.html stays in /dir/, while
    // /samples/model1.tpl starts at the host's root.
    const QList<resource_links::Link> links = resource_links::ExtractLinks(html, QUrl("http://svc.example/dir/index.html"));
    ASSERT_EQ(links.size(), 3);
    EXPECT_EQ(links[0].text, QStringLiteral("第二页"));
    EXPECT_EQ(links[0].url, QUrl("http://svc.example/dir/page2.html"));
    EXPECT_EQ(links[1].url, QUrl("http://svc.example/samples/model1.tpl"));
    EXPECT_EQ(links[1].text, QStringLiteral("http://svc.example/samples/model1.tpl")) << "an image link is named by its address";
    EXPECT_EQ(links[2].text, QStringLiteral("Other site"));
    EXPECT_EQ(links[2].url, QUrl("http://other.example/a?b=1&c=2"));
}

} // namespace
