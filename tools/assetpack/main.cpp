// assetpack DIST_DIR OUTPUT.cpp
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "pack.hpp"

int main(int argc, char** argv) {
    // Exits with 2 on wrong usage and 1 on any other failure.
    if (argc != 3) {
        std::cerr << "usage: assetpack DIST_DIR OUTPUT.cpp\n";
        return 2;
    }
    try {
        auto files = lumora::assetpack::collect_directory(argv[1]);
        // An empty directory is reported as an error instead of producing an empty table.
        if (files.empty()) {
            std::cerr << "assetpack: " << argv[1] << " holds no files (build the page first)\n";
            return 1;
        }
        const auto table = lumora::assetpack::pack(files);
        const std::string source = lumora::assetpack::emit_cpp(table);

        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << source;
        // A failed open also shows up here, because writing to an unopened stream sets its
        // failbit.
        if (!out) {
            std::cerr << "assetpack: cannot write " << argv[2] << "\n";
            return 1;
        }
        // These are summary totals only; they do not affect the generated output.
        std::size_t plain = 0, compressed = 0;
        for (const auto& f : table.files) {
            plain += f.plain_size;
            compressed += f.compressed.size();
        }
        std::cout << "assetpack: " << table.files.size() << " files, " << plain << " -> "
                  << compressed << " bytes\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "assetpack: " << e.what() << "\n";
        return 1;
    }
}
