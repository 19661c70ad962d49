// Stand-alone driver for the fuzz targets when libFuzzer is not used.
//
//   NAME_fuzz [--runs N] [--seed S] [SEED_DIR_OR_FILE...]
//
// Feeds every seed file once, then N inputs made by seeded random mutations
// of the seeds (bit flips, byte changes, cuts, inserted and repeated runs,
// splices).  The same arguments always feed the same inputs.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Runs a fuzz target without libFuzzer: the target supplies this function and main calls it in one
// process. Paths on the command line become an in-memory seed list, which is fed unchanged first
// and then serves as raw material for Mutate. One generator drives all the mutations, so a run
// depends on the seed number, the order of the seed list and every draw made before it. The
// target's return value is ignored; a failure shows by the target ending the process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

void AddFile(const std::filesystem::path& p, std::vector<Bytes>& out) {
    std::ifstream in(p, std::ios::binary);
    out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes a directory's regular files without descending into subdirectories; an argument that is
// neither a directory nor a regular file adds nothing.
void AddSeeds(const std::string& arg, std::vector<Bytes>& out) {
    std::error_code ec;
    if (std::filesystem::is_directory(arg, ec)) {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(arg))
            if (e.is_regular_file()) files.push_back(e.path());
        // Directory order is unspecified, and Mutate picks seeds by index, so without the sort
        // equal arguments could give different inputs.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) AddFile(f, out);
    } else if (std::filesystem::is_regular_file(arg, ec)) {
        AddFile(arg, out);
    }
}

// Needs a non-empty seed list, since the index is taken modulo its size. Works on a copy, so
// mutations never pile up from run to run.
Bytes Mutate(const std::vector<Bytes>& seeds, std::mt19937& rng) {
    Bytes b = seeds[rng() % seeds.size()];
    const int steps = 1 + static_cast<int>(rng() % 8);
    for (int s = 0; s < steps; ++s) {
        // Read afresh at each step because the step before may have changed the length, even to
        // zero.
        const size_t n = b.size();
        switch (rng() % 8) {
        case 0:
            if (n) b[rng() % n] ^= static_cast<uint8_t>(1u << (rng() % 8));
            break;
        case 1:
            if (n) b[rng() % n] = static_cast<uint8_t>(rng());
            break;
        case 2:
            if (n) b.resize(rng() % n);
            break;
        case 3: {
            // May equal n, which appends. This is the only case that changes an empty input.
            const size_t at = n ? rng() % (n + 1) : 0;
            const size_t len = 1 + rng() % 16;
            Bytes ins(len);
            for (auto& c : ins) c = static_cast<uint8_t>(rng());
            b.insert(b.begin() + static_cast<long>(at), ins.begin(), ins.end());
            break;
        }
        case 4:
            if (n > 1) {
                const size_t at = rng() % n;
                // Keeps the run inside the buffer: with n = 10 and at = 7, len is 1 to 3.
                const size_t len = 1 + rng() % std::min<size_t>(64, n - at);
                // Copied out first, as a vector may not insert a range of its own elements.
                Bytes run(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + len));
                b.insert(b.begin() + static_cast<long>(at), run.begin(), run.end());
            }
            break;
        case 5:
            if (n) {  // interesting values
                static const uint8_t InterestingBytes[] = {0,   1,   0x7f, 0x80, 0xff, '\n', '\r',
                                                           ',', ':', ' ',  0x81, 0x9f, 0xe0};
                b[rng() % n] = InterestingBytes[rng() % sizeof InterestingBytes];
            }
            break;
        case 6:
            if (n >= 4) {  // a 32-bit field set to an edge
                static const uint32_t EdgeWords[] = {0, 1, 0x7fffffffu, 0x80000000u, 0xffffffffu, 0x10000u};
                // The last start is n - 4, so all four bytes fit.
                const size_t at = rng() % (n - 3);
                const uint32_t v = EdgeWords[rng() % std::size(EdgeWords)];
                std::memcpy(&b[at], &v, 4);
            }
            break;
        default: {
            const Bytes& other = seeds[rng() % seeds.size()];
            if (!other.empty() && n) {
                // Keeps 0 to n - 1 bytes of b, then adds a non-empty tail of the other seed.
                const size_t cut = rng() % n;
                const size_t from = rng() % other.size();
                b.resize(cut);
                b.insert(b.end(), other.begin() + static_cast<long>(from), other.end());
            }
            break;
        }
        }
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 10000;
    unsigned seed = 12345;
    std::vector<Bytes> seeds;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = static_cast<unsigned>(std::atol(argv[++i]));
        else
            AddSeeds(argv[i], seeds);
    }
    // With no seeds, one empty input keeps Mutate's modulo valid.
    if (seeds.empty()) seeds.emplace_back();
    for (const Bytes& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
    std::mt19937 rng(seed);
    for (long r = 0; r < runs; ++r) {
        Bytes b = Mutate(seeds, rng);
        LLVMFuzzerTestOneInput(b.data(), b.size());
    }
    std::printf("%zu seeds and %ld mutated inputs run\n", seeds.size(), runs);
    return 0;
}
