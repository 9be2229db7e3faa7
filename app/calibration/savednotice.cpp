/*
 * Keeps the path of the last file written, shows it as selectable text and opens its folder on
 * request. show() sets the path, and retranslate() builds the text from it, also after a language
 * change.
 */
#include "app/calibration/savednotice.h"

#include "app/named.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

SavedNotice::SavedNotice(QWidget *parent)
    : QWidget(parent), m_text(named(new QLabel(this), QStringLiteral("lblSaved"))),
      m_open(named(new QPushButton(this), QStringLiteral("cmdOpenFolder")))
{
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_open);
    connect(m_open, &QPushButton::clicked, this, [this] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_path).absolutePath()));
    });
    retranslate();
    // Hidden explicitly, so that showing the parent does not bring it up before there is a path.
    setVisible(false);
}

// Hides QWidget::show() by name. An empty path hides the notice again, as RecordPage does for a
// new record.
void SavedNotice::show(const QString &path)
{
    m_path = path;
    retranslate();
    setVisible(!path.isEmpty());
}

void SavedNotice::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void SavedNotice::retranslate()
{
    m_text->setText(tr("证书已保存到 %1").arg(QDir::toNativeSeparators(m_path)));
    m_text->setAccessibleName(m_text->text());
    m_open->setText(tr("打开所在文件夹"));
}
