// Build tool: zips an unpacked OOXML folder into a .docx ([Content_Types].xml first, every
// part deflated, no folder entries), so templates live in the repository as readable XML.
// Usage: drellow_docx_pack OUTPUT.docx SOURCE_FOLDER
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <zip.h>
#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace fs = std::filesystem;

// libzip takes file names in UTF-8 on every system; path::c_str() is wchar_t on Windows.
static std::string utf8(const std::u8string &text)
{
    return std::string(text.begin(), text.end());
}

static std::string utf8(const fs::path &path)
{
    return utf8(path.u8string());
}

static fs::path fromUtf8(const std::string &text)
{
    return fs::path(std::u8string(text.begin(), text.end()));
}

// The two paths of the command line. On Windows argv is in the local code page, which cannot
// hold every folder name: the wide command line is read instead.
static std::vector<fs::path> pathArguments(int argc, char **argv)
{
    std::vector<fs::path> paths;
#ifdef _WIN32
    int count = 0;
    if (wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            paths.emplace_back(wide[i]);
        LocalFree(wide);
        return paths;
    }
#endif
    for (int i = 1; i < argc; ++i)
        paths.emplace_back(argv[i]);
    return paths;
}

int main(int argc, char **argv)
{
    const std::vector<fs::path> arguments = pathArguments(argc, argv);
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.docx SOURCE_FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path &output = arguments[0];
    const fs::path &source = arguments[1];
    std::vector<std::string> names;
    for (const auto &entry : fs::recursive_directory_iterator(source))
        if (entry.is_regular_file())
            names.push_back(utf8(fs::relative(entry.path(), source).generic_u8string()));
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        const bool aTypes = a == "[Content_Types].xml", bTypes = b == "[Content_Types].xml";
        return aTypes != bTypes ? aTypes : a < b;
    });
    if (names.empty() || names.front() != "[Content_Types].xml") {
        std::fprintf(stderr, "%s: no [Content_Types].xml in %s\n", argv[0], utf8(source).c_str());
        return 1;
    }
    fs::path temporary = output;
    temporary += ".part";
    const std::string temporaryName = utf8(temporary);
    int err = 0;
    zip_t *archive = zip_open(temporaryName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!archive) {
        std::fprintf(stderr, "%s: cannot create %s (libzip error %d)\n", argv[0], temporaryName.c_str(), err);
        return 1;
    }
    std::vector<std::string> contents;
    contents.reserve(names.size());   // buffers must live until zip_close
    for (const std::string &name : names) {
        std::ifstream in(source / fromUtf8(name), std::ios::binary);
        contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const std::string &data = contents.back();
        zip_source_t *src = zip_source_buffer(archive, data.data(), data.size(), 0);
        const zip_int64_t index = src ? zip_file_add(archive, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (src)
                zip_source_free(src);
            std::fprintf(stderr, "%s: cannot add %s: %s\n", argv[0], name.c_str(), zip_strerror(archive));
            zip_discard(archive);
            return 1;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    }
    if (zip_close(archive) != 0) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], temporaryName.c_str(), zip_strerror(archive));
        zip_discard(archive);
        return 1;
    }
    fs::rename(temporary, output);
    return 0;
}
