// For the app's tests: prints "WIDTHxHEIGHT COLOURS" of a PNG (the number of distinct colours), or
// fails when the file is no picture.

#include "platform/render/Texture2D.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: image_facts FILE.png\n";
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Engine::Render::Texture2D image(1, 1);
    if (!image.LoadImage(bytes)) {
        std::cerr << "image_facts: " << argv[1] << ": " << image.lastError() << '\n';
        return 1;
    }
    std::set<std::uint32_t> colours;
    for (const Engine::Color32& p : image.pixels()) colours.insert(p.r << 24 | p.g << 16 | p.b << 8 | p.a);
    std::cout << image.width() << 'x' << image.height() << ' ' << colours.size() << '\n';
    return 0;
}
