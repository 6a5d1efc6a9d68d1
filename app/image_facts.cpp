// For the app's tests: prints "WIDTHxHEIGHT COLOURS RRGGBB" of a PNG (the number of distinct colours
// and the commonest colour), or fails when the file is no picture.

#include "platform/render/Texture2D.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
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
    std::map<std::uint32_t, int> colours;
    for (const Engine::Color32& p : image.pixels()) ++colours[static_cast<std::uint32_t>(p.r << 16 | p.g << 8 | p.b)];
    auto commonest =
        std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) { return a.second < b.second; });
    char rgb[8];
    std::snprintf(rgb, sizeof rgb, "%06X", commonest->first);
    std::cout << image.width() << 'x' << image.height() << ' ' << colours.size() << ' ' << rgb << '\n';
    return 0;
}
