/*
 * Finds two outputs of a run that would land in one place. namedOutputs() lists the outputs that
 * count for the command, and sharedOutputError() checks each against the standard descriptors and
 * then against those listed before it, returning at the first clash. Existing regular files are
 * compared by FileId, and paths without one by name. stdoutIsStream() tells whether a named output
 * takes the place of the results, which decides if standard output starts as taken.
 */
#include "cli/outputfiles.h"

#include "cli/clitext.h"
#include "files/descriptorwrite.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Named {
    const char *option; // "trace"
    QString path;
    bool replacesResults; // on standard output it is the results' place (--csv -, --out -)
};

// --csv, --pcap and --out count only under the commands tested here, --trace under any. The order
// shapes the message: a later entry is compared with those before it.
QList<Named> namedOutputs(const Arguments &args)
{
    QList<Named> out;
    if (!args.trace.isEmpty())
        out.append({"trace", args.trace, false});
    if ((args.command == Command::Poll || args.command == Command::Monitor) &&
        !args.csvLog.isEmpty())
        out.append({"csv", args.csvLog, true});
    if (args.command == Command::Monitor && !args.pcap.isEmpty())
        out.append({"pcap", args.pcap, true});
    if (args.command == Command::Records && !args.out.isEmpty())
        out.append({"out", args.out, true});
    return out;
}

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileId &) const = default;
};

// Only a file on a disk is spoilt by two writers; terminals, pipes and /dev/null are not.
std::optional<FileId> regularFile(const struct stat &st, int result)
{
    // A failed stat gives no id either, so an empty result covers both a missing file and one that
    // is not regular.
    if (result != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

std::optional<FileId> ofDescriptor(int fd)
{
    struct stat st {};
    return regularFile(st, ::fstat(fd, &st));
}

std::optional<FileId> ofPath(const QString &path)
{
    struct stat st {};
    // stat() follows links, so a link and its target give the same id.
    return regularFile(st, ::stat(QFile::encodeName(path).constData(), &st));
}

// Two paths of which neither exists yet, or one name in one folder however it is reached.
bool sameName(const QString &a, const QString &b)
{
    // A link to a file still to be made names that file.
    const auto target = [](const QString &path) {
        const QFileInfo f(path);
        return QFileInfo(f.isSymLink() ? f.symLinkTarget() : f.absoluteFilePath());
    };
    const QFileInfo fa = target(a), fb = target(b);
    if (fa.absoluteFilePath() == fb.absoluteFilePath())
        return true;
    // Links in the folder part are resolved: with b a link to a, a/x.csv and b/x.csv match. A
    // missing folder has an empty canonical path; without the test for that, two different missing
    // folders would pass as one.
    const QString da = QFileInfo(fa.absolutePath()).canonicalFilePath();
    return !da.isEmpty() && da == QFileInfo(fb.absolutePath()).canonicalFilePath() &&
           fa.fileName() == fb.fileName();
}

QString streamName(int fd)
{
    return fd == 1 ? Cli::tr("standard output") : Cli::tr("standard error");
}

} // namespace

bool stdoutIsStream(const Arguments &args)
{
    for (const Named &n : namedOutputs(args))
        if (n.replacesResults && standardDescriptor(n.path) == 1)
            return true;
    return false;
}

QString sharedOutputError(const Arguments &args)
{
    const QList<Named> named = namedOutputs(args);
    // What each descriptor carries already: standard output the results unless a stream
    // takes their place, standard error the notes (an output there joins them).
    bool stdoutTaken = !stdoutIsStream(args);
    bool stderrJoined = false;
    const std::optional<FileId> stdoutFile = ofDescriptor(STDOUT_FILENO);
    const std::optional<FileId> stderrFile = ofDescriptor(STDERR_FILENO);
    for (qsizetype i = 0; i < named.size(); ++i) {
        const Named &n = named[i];
        const QString option = QStringLiteral("--") + QLatin1String(n.option);
        if (const std::optional<int> fd = standardDescriptor(n.path)) {
            // A reference, so that setting it below marks the descriptor for later outputs. For
            // monitor --csv - --pcap -, standard output starts free, the CSV takes it and the
            // capture is refused; --trace - alone finds it taken by the results.
            bool &taken = *fd == 1 ? stdoutTaken : stderrJoined;
            if (taken)
                return Cli::tr("%1 %2: %3 carries %4 already; give it a file of its own")
                    .arg(option, n.path, streamName(*fd),
                         *fd == 1 && !stdoutIsStream(args) ? Cli::tr("the results")
                                                           : Cli::tr("another output"));
            taken = true;
            continue;
        }
        const std::optional<FileId> file = ofPath(n.path);
        // file is tested first because two empty optionals compare equal: a path still to be made
        // would match a terminal.
        for (const int fd : {STDOUT_FILENO, STDERR_FILENO})
            if (file && file == (fd == 1 ? stdoutFile : stderrFile))
                return Cli::tr("%1 %2 is the file %3 goes to; give each output its own file")
                    .arg(option, n.path, streamName(fd));
        for (qsizetype j = 0; j < i; ++j) {
            const Named &m = named[j];
            // An output on a descriptor is not compared by path; the file behind that descriptor
            // was checked above.
            if (standardDescriptor(m.path))
                continue;
            const std::optional<FileId> other = ofPath(m.path);
            if ((file && other && *file == *other) || (!file && !other && sameName(n.path, m.path)))
                return Cli::tr("--%1 and %2 name the same file, %3; give each its own")
                    .arg(QLatin1String(m.option), option, n.path);
        }
    }
    return {};
}
