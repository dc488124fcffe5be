#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace beatport::os
{

// The client's small system helpers. Everything the client writes is
// private to the user: folders are made with mode 0700 and files with mode
// 0600. None of these throws; failures are reported by the result.
//
// Threads: any thread; no state is kept.

std::string join (const std::string& folder, const std::string& name);
bool make_folder (const std::string& path); // true when made or already there
bool remove_file (const std::string& path);
std::size_t file_size (const std::string& path); // 0 when unreadable
// The whole file, or false when it cannot be opened.
bool read_file (const std::string& path, std::string& content);
// Writes the whole file (mode 0600): the bytes written, 0 on failure. With
// `viaTemporary` the text goes to "<path>.tmp" first and is renamed into
// place, so a reader never meets a half-written file.
std::size_t write_file (const std::string& path, const std::string& content, bool viaTemporary = false);
bool is_folder (const std::string& path);
bool is_file (const std::string& path);
// Names of the regular files (and with `withFolders` also the folders,
// "." and ".." included), in the order the listing gives them.
std::vector<std::string> list_folder (const std::string& path, bool withFolders = false);
std::string stem (const std::string& path);
std::string file_name (const std::string& path);
bool ends_with (const std::string& text, const std::string& suffix);
std::string uuid(); // random version 4, lower case
long long random_number (long long low, long long high);
long long now(); // seconds since 1970
void sleep_ms (long milliseconds);
// The decimal number at the start of a file name's stem, 0 when none.
long long id_from_file_name (const std::string& name);

} // namespace beatport::os
