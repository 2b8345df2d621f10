// Writes what GDI makes of font names in the Wine prefix it runs in: the
// family it draws with for each name given, and every family it can enumerate.
//
//   fontfaces OUTPUT NAME...
//
// OUTPUT gets one line "NAME -> FAMILY" per name, then "family FAMILY" lines.
// (Under Wine, a Windows program's console output does not reliably reach a
// pipe, hence the file.)
#include <cstdio>
#include <set>
#include <string>
#include <windows.h>

namespace {

int CALLBACK collectFamily(const LOGFONTW *font, const TEXTMETRICW *, DWORD, LPARAM families)
{
    reinterpret_cast<std::set<std::wstring> *>(families)->insert(font->lfFaceName);
    return 1;
}

std::string utf8(const std::wstring &text)
{
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    if (argc < 2)
        return 2;
    FILE *out = _wfopen(argv[1], L"wb");
    if (!out)
        return 2;
    HDC context = CreateCompatibleDC(nullptr);
    for (int i = 2; i < argc; ++i) {
        LOGFONTW wanted{};
        wanted.lfHeight = -11;
        wanted.lfCharSet = DEFAULT_CHARSET;
        lstrcpynW(wanted.lfFaceName, argv[i], LF_FACESIZE);
        HFONT font = CreateFontIndirectW(&wanted);
        HGDIOBJ previous = SelectObject(context, font);
        // The face name GDI reports can be the name asked for; the font
        // file's own family name says what is drawn.
        std::wstring face;
        const UINT size = GetOutlineTextMetricsW(context, 0, nullptr);
        if (size > 0) {
            std::string metrics(size, '\0');
            auto *outline = reinterpret_cast<OUTLINETEXTMETRICW *>(metrics.data());
            if (GetOutlineTextMetricsW(context, size, outline) > 0)
                face = reinterpret_cast<const wchar_t *>(
                    metrics.data() + reinterpret_cast<UINT_PTR>(outline->otmpFamilyName));
        } else {
            wchar_t name[LF_FACESIZE] = {};
            GetTextFaceW(context, LF_FACESIZE, name);
            face = name; // a bitmap font
        }
        SelectObject(context, previous);
        DeleteObject(font);
        std::fprintf(out, "%s -> %s\n", utf8(argv[i]).c_str(), utf8(face).c_str());
    }
    std::set<std::wstring> families;
    LOGFONTW any{};
    any.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(context, &any, collectFamily, reinterpret_cast<LPARAM>(&families), 0);
    for (const std::wstring &family : families)
        std::fprintf(out, "family %s\n", utf8(family).c_str());
    DeleteDC(context);
    std::fclose(out);
    return 0;
}
