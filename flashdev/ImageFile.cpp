/*
 * Moves flash contents between memory and an image file, and turns the UTF-16 path from the
 * parameter record into the UTF-8 path that the file calls take. Nothing is kept between calls:
 * results come back through reference arguments, a false return means failure, and load and save
 * then describe it in error. The size of the contents vector decides how much is read or written,
 * so the caller must size it before a load.
 */
#include "ImageFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace flashdev {

bool ImageFile::pathFromUtf16(const uint16_t* units, size_t maxUnits, std::string& path)
{
    // On failure path may hold the part converted so far, so it is meaningful only after a true
    // return.
    path.clear();
    for (size_t i = 0; i < maxUnits; ++i) {
        uint32_t c = units[i];
        if (c == 0)
            return true;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= maxUnits || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                return false;
            // A surrogate pair uses two units, so i moves on here as well. D83D DE00 gives 0x10000
            // + (0x3D << 10) + 0x200 = 0x1F600, written below as F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        if (c < 0x80) {
            path += static_cast<char>(c);
        } else if (c < 0x800) {
            path += static_cast<char>(0xC0 | (c >> 6));
            path += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            path += static_cast<char>(0xE0 | (c >> 12));
            path += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            path += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            path += static_cast<char>(0xF0 | (c >> 18));
            path += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            path += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            path += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return false; // no terminating zero
}

bool ImageFile::load(const std::string& path, std::vector<uint8_t>& contents, std::string& error)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        if (errno == ENOENT)
            return true;
        error = "cannot open '" + path + "': " + std::strerror(errno);
        return false;
    }
    // The count read is not checked, as a short file is allowed: bytes past its end keep the
    // caller's values, and bytes of a longer file are left unread.
    std::fread(contents.data(), 1, contents.size(), file.get());
    if (std::ferror(file.get())) {
        error = "cannot read '" + path + "'";
        return false;
    }
    return true;
}

bool ImageFile::save(const std::string& path, const std::vector<uint8_t>& contents, std::string& error)
{
    const std::string temp = path + ".tmp";
    {
        std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(temp.c_str(), "wb"), &std::fclose);
        if (!file) {
            error = "cannot write '" + temp + "': " + std::strerror(errno);
            return false;
        }
        const bool written = std::fwrite(contents.data(), 1, contents.size(), file.get()) == contents.size()
            && std::fflush(file.get()) == 0;
        if (!written) {
            error = "cannot write '" + temp + "'";
            // Closes the stream before its file is removed.
            file.reset();
            std::remove(temp.c_str());
            return false;
        }
    }
    // The scope above has ended, so the temporary file is closed before it takes the old file's
    // place.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot replace '" + path + "': " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace flashdev
