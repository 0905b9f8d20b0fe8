/*
 * Classifies a clicked address and lists a page's links by pattern matching, without building a
 * document tree. The two functions do not call each other. Decide tests the scheme, then the whole
 * address, then the host, and returns at the first test that settles the answer.
 */
#include "library/ResourceLinks.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace resource_links {

Action Decide(const QUrl& url, const QStringList& serviceHosts)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return Action::Ignore;
    // The whole address is searched, case-sensitively, so a query such as "?x=model" also leads to
    // the host test.
    if (!url.toString().contains(QLatin1String("model")))
        return Action::Navigate;
    const QString host = url.host().toLower();
    for (const QString& service : serviceHosts) {
        // An empty entry would equal the host of an address that has none. Hosts must match in
        // full, so a sub-domain of a service is ignored.
        if (!service.isEmpty() && host == service.toLower())
            return Action::InstallSample;
    }
    return Action::Ignore;
}

QList<Link> ExtractLinks(const QString& html, const QUrl& base)
{
    // Groups 1 to 3 hold the double-quoted, single-quoted or bare address, group 4 the markup
    // inside the anchor.
    static const QRegularExpression anchor(
        QStringLiteral(R"re(<a\b[^>]*?\bhref\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+))[^>]*>(.*?)</a\s*>)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QList<Link> links;
    for (auto it = anchor.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString href = m.captured(1);
        if (href.isEmpty())
            href = m.captured(2);
        if (href.isEmpty())
            href = m.captured(3);
        // Decodes entities first, so that "a?x=1&amp;y=2" resolves as "a?x=1&y=2".
        const QString decoded = QTextDocumentFragment::fromHtml(href).toPlainText().trimmed();
        if (decoded.isEmpty())
            continue;
        const QUrl url = base.resolved(QUrl(decoded));
        QString text = QTextDocumentFragment::fromHtml(m.captured(4)).toPlainText().remove(QChar::ObjectReplacementCharacter).simplified();
        if (text.isEmpty())
            text = url.toString();
        links.append({text, url});
    }
    return links;
}

} // namespace resource_links
