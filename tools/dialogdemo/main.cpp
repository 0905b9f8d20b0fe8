// Shows dialogs of every floor one after another, so that their look can be
// compared (the screenshots in docs/screenshots). With --save DIR each
// dialog's picture is written to DIR/<name>.png and the program ends; with
// --album FILE the wizard's preview step shows that album's pages too.
#include "app/ShellPictures.h"
#include "canvas/ui/CInputAngle.h"
#include "document/CFolvexDoc.h"
#include "document/ui/CDocAttributeDlg.h"
#include "elements/text/ui/CSetfontLeading.h"
#include "elements/text/ui/CTransparentDlg.h"
#include "library/ui/CAlbumtypeDlg.h"
#include "library/ui/CPageLayout.h"
#include "online/SubmitWizard.h"
#include "online/ui/CSummit.h"
#include "online/ui/OrderDialogs.h"
#include "platform/AppPaths.h"
#include "platform/Gbk.h"
#include "platform/InterfaceFont.h"
#include "tools/DemoStart.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Collects a list of picture names with functions that make the dialogs, then works through it in
// order. Each dialog is created only when its turn comes and destroyed before the next, while the
// document and the wizard's steps are shared by those that need them. Without a folder each dialog
// waits for the user to close it; with one it is photographed and closed. A dialog that does not
// appear or a picture that cannot be written ends the run with code 1.
int main(int argc, char* argv[])
{
    platform::paths::InstallFontConfiguration();
    QApplication app(argc, argv);
    platform::InstallInterfaceFont();
    // Needs the application object, since it reads the arguments from it. The value after --save
    // is taken as a folder here.
    const QString folder = PrepareDemo();

    CFolvexDoc document;
    // The wizards' functions hold references to this object and to the document, so both are
    // declared before the list and outlive it.
    SummitSteps steps(false, 0);
    tagUSERINFO record;
    record[tagUSERINFO::AccountId] = "zhang@example.com";
    record[tagUSERINFO::Password] = "secret";
    // Chinese text is converted to GBK for the record; the plain ASCII values are the same bytes
    // in either encoding and need no conversion.
    record[tagUSERINFO::FullName] = platform::Gbk("张明");
    record[tagUSERINFO::Address] = platform::Gbk("杭州市西湖区文三路 90 号");
    record[tagUSERINFO::Mobile] = "13900000000";
    record[tagUSERINFO::Zipcode] = "310012";
    steps.Start(record, "", platform::Gbk("经典相册"), 20, 100.0f);

    using Make = std::function<std::unique_ptr<QDialog>()>;
    std::vector<std::pair<const char*, Make>> dialogs = {
        {"input-angle", [] { return std::make_unique<CInputAngle>(); }},
        {"album-attributes", [] { return std::make_unique<CDocAttributeDlg>(); }},
        {"transparency", [] { return std::make_unique<CTransparentDlg>(30); }},
        {"line-spacing", [] { return std::make_unique<CSetfontLeading>(); }},
        {"page-layout", [] { return std::make_unique<CPageLayout>(420.0f, 297.0f, false); }},
        {"album-type-chooser", [&document] { return std::make_unique<CAlbumtypeDlg>(document); }},
        {"overwrite-question",
         [] {
             return std::make_unique<COverwriteComfirm>(
                 QStringLiteral("文件：/home/zhang/画册输出/第 1 页.jpg已经存在，是否覆盖(Y/N)?"));
         }},
    };
    // The order wizard at each of its filled-in steps, with the shell's pictures.
    const char* const wizardSteps[] = {"wizard-account", "wizard-order", "wizard-recipient", "wizard-payment"};
    // The index picks both the name and the wizard step, so the names must stay in the order of
    // the steps.
    for (int step = 0; step < 4; ++step) {
        // The step is captured by value because the function runs after the loop has ended; a
        // reference would refer to a variable that is gone.
        dialogs.emplace_back(wizardSteps[step], [&steps, step] {
            auto wizard = std::make_unique<CSummit>(steps, nullptr);
            wizard->SetPictures(&ShellPictures::ButtonPicture);
            wizard->ShowStep(step);
            return wizard;
        });
    }
    const QStringList arguments = QApplication::arguments();
    const qsizetype albumAt = arguments.indexOf(QStringLiteral("--album"));
    if (albumAt >= 0 && albumAt + 1 < arguments.size()) {
        // Opening happens before any dialog is made, so a bad file ends the run at once. The album
        // type chooser, made later from the same document, also sees it with this album open.
        if (!document.OpenAlbumFile(arguments[albumAt + 1], false)) {
            std::fprintf(stderr, "dialogdemo: %s could not be opened\n", qPrintable(arguments[albumAt + 1]));
            return 1;
        }
        dialogs.emplace_back("wizard-preview", [&steps, &document] {
            auto wizard = std::make_unique<CSummit>(steps, document.GetAlbum());
            wizard->ShowStep(SummitSteps::Preview);
            return wizard;
        });
    }
    for (const auto& [name, make] : dialogs) {
        std::unique_ptr<QDialog> dialog = make();
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        // Grabbing waits until the window is really on screen; if that does not happen within Qt's
        // default timeout, the program ends without a message.
        if (!QTest::qWaitForWindowExposed(dialog.get()))
            return 1;
        // Keeps handling events for a moment, so that pending layout and painting can finish
        // before the picture is taken.
        QTest::qWait(200);
        if (folder.isEmpty()) {
            // Blocks until the user closes the dialog; its result is not used, and the next one
            // follows either way.
            dialog->exec();
            continue;
        }
        // The folder is not created here, so a missing one makes the save below fail.
        const QString path = QDir(folder).filePath(QString::fromUtf8(name) + QStringLiteral(".png"));
        if (!dialog->grab().save(path)) {
            std::fprintf(stderr, "dialogdemo: %s could not be written\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
