// Every benchmark program keeps the application's settings and documents in
// folders of its own, removed when it ends, as the test programs do: the
// benchmarks that build the engine, the bridge or a stretcher would otherwise
// read and write the user's own settings file and documents folder.
//
// Linked into every benchmark program as an object of its own, so it is set
// up before main and before any settings or documents are first looked up
// (they read the variables when asked); torn down after every object made
// since, so nothing is written into the folder once it is gone.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace
{

struct BenchHome
{
    BenchHome()
    {
        std::error_code error;
        auto pattern = (std::filesystem::temp_directory_path (error) / "dj-bench-home-XXXXXX").string();
        if (error || ::mkdtemp (pattern.data()) == nullptr)
        {
            std::fprintf (stderr, "cannot make a home folder for the benchmark; stopping\n");
            std::exit (1);
        }
        folder = pattern;
        for (const char* variable : { "XDG_DATA_HOME", "XDG_CONFIG_HOME" })
        {
            const auto path = folder / variable;
            std::filesystem::create_directory (path, error);
            ::setenv (variable, path.c_str(), 1);
        }
    }

    ~BenchHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }

    std::filesystem::path folder;
};

const BenchHome benchHome;

} // namespace
