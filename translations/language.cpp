#include "translations/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {

QPointer<QTranslator> &installed()
{
    static QPointer<QTranslator> t;
    return t;
}

// Qt's own words (the buttons of a message box, the file dialog's Look in and File name) in
// Chinese, from Qt's translations on this machine (Debian: qt6-translations-l10n); English is
// Qt's own language.
QPointer<QTranslator> &installedQt()
{
    static QPointer<QTranslator> t;
    return t;
}

Language &applied()
{
    static Language l = Language::Chinese;
    return l;
}

// Each file translates the texts written in the other language: phcal_en the Chinese ones,
// phcal_zh the English messages of the command-line tool, the simulator and the serial layer.
QString fileOf(Language language)
{
    return language == Language::English ? QStringLiteral(":/i18n/phcal_en.qm")
                                         : QStringLiteral(":/i18n/phcal_zh.qm");
}

} // namespace

namespace InterfaceLanguage {

Language ofLocale(const QLocale &locale, Language written)
{
    // QLocale reads the environment itself, so this holds where no locale is generated.
    switch (locale.language()) {
    case QLocale::Chinese:
        return Language::Chinese;
    case QLocale::C:
        return written;
    default:
        return Language::English;
    }
}

std::optional<Language> fromCode(const QString &code)
{
    if (code == QLatin1String("zh"))
        return Language::Chinese;
    if (code == QLatin1String("en"))
        return Language::English;
    return std::nullopt;
}

QString code(Language language)
{
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("zh");
}

bool apply(Language language)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    // The old ones go first: of two installed translators the newer one wins.
    delete installed().data();
    delete installedQt().data();
    if (language == Language::Chinese) {
        auto *qt = new QTranslator(app);
        if (qt->load(QStringLiteral("qtbase_zh_CN"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt);
            installedQt() = qt;
        } else {
            delete qt;
        }
    }
    auto *translator = new QTranslator(app);
    const bool loaded = translator->load(fileOf(language));
    if (loaded) {
        QCoreApplication::installTranslator(translator);
        installed() = translator;
    } else {
        delete translator;
    }
    applied() = language;
    return loaded;
}

std::unique_ptr<QTranslator> translatorFor(Language language)
{
    if (language == Language::Chinese)
        return nullptr;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(fileOf(language)))
        return nullptr;
    return translator;
}

Language current()
{
    return applied();
}

bool qtTranslated()
{
    return !installedQt().isNull();
}

} // namespace InterfaceLanguage
