#include "app/calibration/certificatesave.h"

#include "app/messageseam.h"
#include "features/calibration/certificate.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

void saveAndOpenCertificate(QWidget *parent, const CalibrationRecord &record)
{
    // The assistant's texts (context CalibrationWindow), which the records window shows too.
    const QString path =
        askSaveFile(parent, QCoreApplication::translate("CalibrationWindow", "保存校准证书"),
                    inDocuments(Certificate::fileName(record)),
                    QCoreApplication::translate("CalibrationWindow", "PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    if (const WriteError e = Certificate::write(record, path); !e.ok()) {
        showMessage(parent,
                    Message{QCoreApplication::translate("CalibrationWindow", "证书未能保存：%1")
                                .arg(e.describe()),
                            parent->windowTitle(), true});
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
