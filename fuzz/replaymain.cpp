// A fuzz target without libFuzzer: runs LLVMFuzzerTestOneInput once for every file in the
// folders it is given, so the tests hold the properties to the seeds and the kept findings.
//   replay_<name> folder...
// A violated property aborts as it does under the fuzzer. A folder that is not there is an
// error, and so is finding no input at all: a wrong path must not pass as a clean run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// Optional in a target, as under libFuzzer: only the targets that need a start define it.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace fs = std::filesystem;

namespace {

// The files of one folder in name order; hidden files (.gitkeep) are not inputs.
bool inputsIn(const fs::path &folder, std::vector<fs::path> *inputs)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        std::fprintf(stderr, "%s: %s\n", folder.c_str(), error.message().c_str());
        return false;
    }
    std::vector<fs::path> found;
    for (const fs::directory_entry &entry : it)
        if (entry.is_regular_file() && entry.path().filename().native().front() != '.')
            found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    inputs->insert(inputs->end(), found.begin(), found.end());
    return true;
}

bool replay(const fs::path &input)
{
    std::ifstream file(input, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "%s: cannot open\n", input.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
    if (file.bad()) {
        std::fprintf(stderr, "%s: cannot read\n", input.c_str());
        return false;
    }
    std::printf("%s (%zu bytes)\n", input.c_str(), bytes.size());
    std::fflush(stdout); // named before it runs: an abort must not lose which input it was
    // A buffer of exactly the input's size, as libFuzzer passes it: a read past the end is a
    // heap overflow to the sanitizers, not a read of the next input's bytes.
    const std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), data.get());
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s folder...\n", argv[0]);
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i)
        if (!inputsIn(argv[i], &inputs))
            return 1;
    if (inputs.empty()) {
        std::fprintf(stderr, "no input in the folders given\n");
        return 1;
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    for (const fs::path &input : inputs)
        if (!replay(input))
            return 1;
    std::printf("%zu inputs, every property held\n", inputs.size());
    return 0;
}
