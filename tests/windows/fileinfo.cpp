// Writes what Windows shows of a program file in its properties: the version
// information's strings and the number of icons it carries.
//
//   fileinfo OUTPUT FILE
//
// OUTPUT gets lines "NAME=VALUE" for ProductName, ProductVersion,
// FileVersion, FileDescription, CompanyName and Comments, then "icons=N".
// (Under Wine, a Windows program's console output does not reliably reach a
// pipe, hence the file.)
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string utf8(const wchar_t *text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    if (argc != 3)
        return 2;
    FILE *out = _wfopen(argv[1], L"wb");
    if (!out)
        return 2;
    const wchar_t *file = argv[2];
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
    std::vector<char> info(size);
    if (size > 0 && GetFileVersionInfoW(file, 0, size, info.data())) {
        struct Translation
        {
            WORD language;
            WORD codePage;
        } *translations = nullptr;
        UINT length = 0;
        if (VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                           reinterpret_cast<void **>(&translations), &length)
            && length >= sizeof(Translation)) {
            for (const wchar_t *name : {L"ProductName", L"ProductVersion", L"FileVersion",
                                        L"FileDescription", L"CompanyName", L"Comments"}) {
                wchar_t path[128];
                swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translations->language,
                         translations->codePage, name);
                wchar_t *value = nullptr;
                UINT valueLength = 0;
                if (VerQueryValueW(info.data(), path, reinterpret_cast<void **>(&value),
                                   &valueLength)
                    && value)
                    std::fprintf(out, "%s=%s\n", utf8(name).c_str(), utf8(value).c_str());
            }
        }
    }
    const UINT icons = ExtractIconExW(file, -1, nullptr, nullptr, 0);
    std::fprintf(out, "icons=%u\n", icons);
    std::fclose(out);
    return 0;
}
