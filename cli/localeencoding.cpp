#include "cli/localeencoding.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

namespace {

// The conversion from UTF-8 to the locale's encoding, opened once; none when no conversion is
// needed or none is to be had.
iconv_t localeConversion()
{
    static const iconv_t conversion = [] {
        const char *codeset = nl_langinfo(CODESET);
        if (!codeset || !*codeset || std::strcmp(codeset, "UTF-8") == 0 ||
            std::strcmp(codeset, "ANSI_X3.4-1968") == 0)
            return iconv_t(-1);
        return iconv_open(codeset, "UTF-8");
    }();
    return conversion;
}

} // namespace

QByteArray messageBytes(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const iconv_t conversion = localeConversion();
    if (conversion == iconv_t(-1) || utf8.isEmpty())
        return utf8;
    QByteArray out(utf8.size() * 4 + 16, Qt::Uninitialized);
    char *in = const_cast<char *>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char *to = out.data();
    size_t toLeft = size_t(out.size());
    iconv(conversion, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        if (iconv(conversion, &in, &inLeft, &to, &toLeft) != size_t(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            return utf8; // no room: cannot happen at four bytes a byte; UTF-8 then
        // A character the encoding has not: a question mark in its place.
        if (toLeft == 0)
            return utf8;
        *to++ = '?';
        --toLeft;
        const unsigned char lead = static_cast<unsigned char>(*in);
        const size_t skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        const size_t n = skip < inLeft ? skip : inLeft;
        in += n;
        inLeft -= n;
    }
    out.truncate(qsizetype(out.size() - qsizetype(toLeft)));
    return out;
}
