// The comm.set reader: any content gives values or an error, and what the program writes
// reads back as written.
#include "serial/settingsfile.h"

#include "fuzzcheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    const CommSettingsRead read = SettingsFile::parse(content);
    FUZZ_CHECK(read.ok() == read.error.describe().isEmpty());
    // The error quotes at most a short piece of the file.
    FUZZ_CHECK(read.error.describe().size() < 200);
    if (!read.ok())
        return 0;
    const QByteArray written = SettingsFile::format(read.values);
    FUZZ_CHECK(written.endsWith("\r\n"));
    const CommSettingsRead again = SettingsFile::parse(written);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.values.CommNum == read.values.CommNum);
    FUZZ_CHECK(again.values.CommRate == read.values.CommRate);
    // A file the program wrote, followed by anything, still reads as what was written.
    const CommSettingsRead trailing = SettingsFile::parse(written + content);
    FUZZ_CHECK(trailing.ok() && trailing.values.CommNum == read.values.CommNum &&
               trailing.values.CommRate == read.values.CommRate);
    return 0;
}
