// Writes the big hostile templates (too big to keep in the source tree) into a fuzz target's corpus
// folder, beside the small ones copied there from tests/fuzz/regressions/templates.
// Usage: make_hostile_templates FOLDER
#include "tests/support/HostileTemplates.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::vector<qtest::NamedTemplate> all = qtest::GeneratedHostileTemplates();
    for (qtest::NamedTemplate& t : qtest::GeneratedOpenHostileTemplates())
        all.push_back(std::move(t));
    for (const qtest::NamedTemplate& t : all) {
        const std::string path = std::string(argv[1]) + "/" + t.name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(t.bytes.data(), 1, t.bytes.size(), f) != t.bytes.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
