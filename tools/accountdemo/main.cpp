// Shows the registration dialog "帐号注册" filled in, with the hints of its
// fields, against the online service set in the settings (the screenshot in
// the README: start the service stand-in and store its connection first).
// With --save PATH it writes the dialog's picture there and ends.
#include "app/ui/AccountFields.h"
#include "app/ui/CCountRegs.h"
#include "platform/AppPaths.h"
#include "platform/InterfaceFont.h"
#include "tools/DemoStart.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

int main(int argc, char* argv[])
{
    platform::paths::InstallFontConfiguration();
    QApplication app(argc, argv);
    platform::InstallInterfaceFont();
    const QString savePath = PrepareDemo();

    CCountRegs dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    if (!QTest::qWaitFor([&] { return !dialog.Busy(); }, 20000) || !dialog.isVisible()) {
        std::fprintf(stderr, "accountdemo: the service's lists did not come (is a service set?)\n");
        return 1;
    }
    // Typed as a user would, leaving each field so that its hint shows.
    const auto type = [&](QLineEdit* field, const QString& text) {
        field->setFocus();
        field->setText(text);
        (void)QTest::qWaitFor([&] { return !dialog.Busy(); }, 20000);
    };
    type(dialog.m_account, QStringLiteral("wangwu"));
    type(dialog.m_password, QStringLiteral("secret"));
    type(dialog.m_confirmation, QStringLiteral("secret"));
    type(dialog.m_fields->m_fullName, QStringLiteral("王五"));
    type(dialog.m_fields->m_address, QStringLiteral("广州市天河区体育西路1号"));
    type(dialog.m_fields->m_postcode, QStringLiteral("510000"));
    type(dialog.m_fields->m_mobile, QStringLiteral("13800000003"));
    type(dialog.m_fields->m_email, QStringLiteral("wangwu@example"));
    type(dialog.m_fields->m_officePhone, QString());
    if (savePath.isEmpty())
        return QApplication::exec();
    if (!dialog.grab().save(savePath)) {
        std::fprintf(stderr, "accountdemo: %s could not be written\n", qPrintable(savePath));
        return 1;
    }
    return 0;
}
