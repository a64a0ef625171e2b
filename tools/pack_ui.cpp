// Build tool: compresses the user interface's production files into one blob
// and writes the index that the executable serves them from.
//   pack_ui <dist dir> <out blob> <out index.inc>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Escapes only quotes and backslashes, enough for the paths written into a C string literal.
static std::string c_string(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: pack_ui <dist dir> <out blob> <out index>\n";
        return 2;
    }
    const fs::path root = argv[1];
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files.push_back(e.path());
    // Sorting fixes the order of the blob and the index from one build to the next.
    std::sort(files.begin(), files.end());

    std::ofstream blob(argv[2], std::ios::binary);
    std::ostringstream index;
    size_t offset = 0;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // compressBound is the worst-case size, and compress2 lowers packed_size to the bytes it
        // actually wrote.
        uLongf packed_size = compressBound(raw.size());
        std::vector<unsigned char> packed(packed_size);
        // Level 9 is zlib's strongest compression.
        if (compress2(packed.data(), &packed_size, reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9) != Z_OK) {
            std::cerr << "pack_ui: cannot compress " << f << "\n";
            return 1;
        }
        blob.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed_size));
        // generic_string uses forward slashes, so the key looks like a URL path such as
        // "/assets/logo.png".
        const std::string url_path = "/" + fs::relative(f, root).generic_string();
        // Each entry is {path, offset in the blob, compressed size, original size}, and offset
        // advances by the compressed size.
        index << "{" << c_string(url_path) << ", " << offset << "u, " << packed_size << "u, " << raw.size() << "u},\n";
        offset += packed_size;
    }
    // The stream's state is checked once, after all the writes.
    if (!blob) {
        std::cerr << "pack_ui: cannot write " << argv[2] << "\n";
        return 1;
    }
    std::ofstream(argv[3]) << index.str();
    return 0;
}
