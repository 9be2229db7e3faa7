#include "app/calibration/certificatesave.h"

#include "app/messageseam.h"
#include "features/calibration/certificate.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

void saveAndOpenCertificate(QWidget *parent, const CalibrationRecord &record)
{
    // The assistant's texts, which both the assistant and the records window show.
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("CalibrationWindow", text);
    };
    const QString path =
        askSaveFile(parent, tr("保存校准证书"), inDocuments(Certificate::fileName(record)),
                    tr("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!Certificate::write(record, path, &error)) {
        showMessage(parent,
                    Message{tr("证书未能保存：%1").arg(error), parent->windowTitle(), true});
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
