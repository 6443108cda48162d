// The game's folders under src/ (everything but the engine) include one another without a
// circle: a folder's code may lean on the folders below it, never on one that leans back on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Graph = std::map<std::string, std::set<std::string>>;

// Folder -> the other game folders its headers and sources include.
Graph FolderIncludes(const fs::path& src) {
    Graph graph;
    std::set<std::string> folders;
    for (const auto& entry : fs::directory_iterator(src))
        if (entry.is_directory() && entry.path().filename() != "platform")
            folders.insert(entry.path().filename().string());
    const std::regex include(R"(^\s*#\s*include\s*"([a-z_]+)/)");
    for (const std::string& folder : folders) {
        graph[folder];
        for (const auto& entry : fs::recursive_directory_iterator(src / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".h" && ext != ".cpp") continue;
            std::ifstream in(entry.path());
            std::smatch m;
            for (std::string line; std::getline(in, line);)
                if (std::regex_search(line, m, include) && m[1] != folder && folders.count(m[1]))
                    graph[folder].insert(m[1]);
        }
    }
    return graph;
}

// One circle of folders as "a -> b -> a", or empty when there is none.
std::string Circle(const Graph& graph) {
    std::map<std::string, int> state;  // 1 on the current path, 2 done
    std::vector<std::string> path;
    std::string found;
    std::function<void(const std::string&)> visit = [&](const std::string& at) {
        state[at] = 1;
        path.push_back(at);
        for (const std::string& next : graph.at(at)) {
            if (!found.empty()) break;
            if (state[next] == 1) {
                auto from = std::find(path.begin(), path.end(), next);
                for (auto it = from; it != path.end(); ++it) found += *it + " -> ";
                found += next;
            } else if (state[next] == 0) {
                visit(next);
            }
        }
        path.pop_back();
        state[at] = 2;
    };
    for (const auto& [folder, _] : graph)
        if (found.empty() && state[folder] == 0) visit(folder);
    return found;
}

TEST(FolderDependencies, TheGamesFoldersIncludeEachOtherWithoutACircle) {
    const Graph graph = FolderIncludes(fs::path(ABISMO_SOURCE_DIR) / "src");
    size_t edges = 0;
    for (const auto& [folder, uses] : graph) edges += uses.size();
    ASSERT_GT(edges, 0u) << "no includes found under src/";
    EXPECT_EQ(Circle(graph), "");
}

TEST(FolderDependencies, ACircleIsFoundAndNamed) {
    const Graph graph = {
        {"enemy", {"interaction"}}, {"interaction", {"game", "enemy"}}, {"game", {}}};
    EXPECT_EQ(Circle(graph), "enemy -> interaction -> enemy");
    EXPECT_EQ(Circle({{"a", {"b"}}, {"b", {}}, {"c", {"a", "b"}}}), "");
}

}  // namespace
