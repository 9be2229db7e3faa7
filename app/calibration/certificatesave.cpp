/*
 * Asks for a place to save one record's certificate, writes the PDF there and hands it to the
 * desktop's viewer. The type of file picked in the dialog decides the certificate's language; the
 * window's language only decides which type is listed first. An empty string comes back both after
 * a cancel and after a failed write, but only the failure shows a box.
 */
#include "app/calibration/certificatesave.h"

#include "app/messageseam.h"
#include "features/calibration/certificate.h"
#include "translations/language.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

QString saveAndOpenCertificate(QWidget *parent, const CalibrationRecord &record)
{
    // The assistant's texts (context CalibrationWindow), which the records window shows too.
    const auto text = [](const char *source) {
        return QCoreApplication::translate("CalibrationWindow", source);
    };
    // The window's language first; the other one a type of file to choose.
    const QString chinese =
        text(QT_TRANSLATE_NOOP("CalibrationWindow", "PDF 文件，中文证书 (*.pdf)"));
    const QString english =
        text(QT_TRANSLATE_NOOP("CalibrationWindow", "PDF 文件，英文证书 (*.pdf)"));
    const bool inEnglish = InterfaceLanguage::current() == Language::English;
    const SavePlace place =
        askSavePlace(parent, text(QT_TRANSLATE_NOOP("CalibrationWindow", "保存校准证书")),
                     inDocuments(Certificate::fileName(record)),
                     inEnglish ? english + QStringLiteral(";;") + chinese
                               : chinese + QStringLiteral(";;") + english);
    if (place.path.isEmpty())
        return {};
    // The filter is matched by its translated text, so the dialog must hand back the very string
    // it was offered; anything else gives a Chinese certificate.
    const Language language = place.filter == english ? Language::English : Language::Chinese;
    if (const WriteError e = Certificate::write(record, place.path, language); !e.ok()) {
        // The box takes its title from parent, so parent must not be null.
        showMessage(
            parent,
            Message{
                text(QT_TRANSLATE_NOOP("CalibrationWindow", "证书未能保存：%1")).arg(e.describe()),
                parent->windowTitle(), true});
        return {};
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(place.path));
    return place.path;
}
