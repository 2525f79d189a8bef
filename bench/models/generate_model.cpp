// Writes a benchmark model: vakoru-models FAMILY SIZE writes its XML
// document, vakoru-models FAMILY SIZE --properties its properties, one a
// line, each after its known verdict (T or F) and a blank.

#include "bench/models/BenchmarkModels.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    const bool properties = argc == 4 && std::strcmp(argv[3], "--properties") == 0;
    char* end = nullptr;
    const long size = argc >= 3 ? std::strtol(argv[2], &end, 10) : 0;
    models::BenchmarkModel model;
    if ((argc != 3 && !properties) || *end != '\0' || size < 2 || size > 64 ||
        !models::generate(argv[1], int(size), model)) {
        std::cerr << "usage: vakoru-models FAMILY SIZE [--properties]\n"
                     "SIZE from 2 to 64; FAMILY one of:";
        for (const std::string& family : models::families())
            std::cerr << " " << family;
        std::cerr << "\n";
        return 2;
    }
    if (!properties) {
        std::cout << model.document;
        return 0;
    }
    for (const models::Property& property : model.properties)
        std::cout << (property.holds ? "T " : "F ") << property.text << "\n";
    return 0;
}
