// File side of the packer: reads an input whole after checking its size, and writes the
// result through a temporary file in the output's folder so no partial output is left.
#include "szdd.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace szdd {
namespace {

// The text comes from errno, so call this straight after the failing call; the callers build the
// message before close() or unlink() can overwrite errno.
std::string systemError(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Reads the whole file; refuses one of `limit` bytes or more before reading any of it.
bool readWholeFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& data,
                   std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = systemError("cannot open", path);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = systemError("cannot stat", path);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "cannot read " + path + ": not a regular file";
        ::close(fd);
        return false;
    }
    // A limit of 0 switches the check off. With MAX_INPUT, 4294967295 bytes pass and 4294967296
    // are refused.
    if (limit != 0 && uint64_t(st.st_size) >= limit) {
        error = "cannot compress " + path + ": it is 4 GiB or larger (" +
                std::to_string(uint64_t(st.st_size)) +
                " bytes) and the SZDD size field has 32 bits";
        ::close(fd);
        return false;
    }
    data.clear();
    data.resize(size_t(st.st_size));
    size_t done = 0;
    uint8_t chunk[65536];
    // Only a read of 0 bytes ends the loop, not reaching the stat size. A 10-byte file takes its
    // 10 bytes in place, then one more read into chunk finds the end.
    for (;;) {
        // Past the size stat reported (the file may have grown) reading goes through chunk.
        const bool inPlace = done < data.size();
        uint8_t* to = inPlace ? data.data() + done : chunk;
        const size_t room = inPlace ? data.size() - done : sizeof chunk;
        const ssize_t got = ::read(fd, to, room);
        if (got < 0) {
            if (errno == EINTR) continue;
            error = systemError("cannot read", path);
            ::close(fd);
            return false;
        }
        if (got == 0) break;
        // Appending keeps data.size() equal to done once done is advanced, so later reads stay on
        // the chunk path.
        if (!inPlace) data.insert(data.end(), chunk, chunk + got);
        done += size_t(got);
        // Checked again on the bytes really read, since growth after fstat could carry the input
        // past the limit.
        if (limit != 0 && done >= limit) {
            error = "cannot compress " + path + ": it is 4 GiB or larger";
            ::close(fd);
            return false;
        }
    }
    // Drops the zero-filled tail if the file ended before its stat size.
    data.resize(done);
    ::close(fd);
    return true;
}

// "a/b" gives "a", "b" gives "." and "/b" gives "/". The temporary file must share the output's
// folder because rename() cannot cross file systems.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& data, std::string& error) {
    std::string temp = folderOf(path) + "/.szdd-XXXXXX";
    // mkstemp replaces the X's inside temp, which from here on holds the real name for rename and
    // unlink.
    const int fd = ::mkstemp(&temp[0]);
    if (fd < 0) {
        error = systemError("cannot create a temporary file for", path);
        return false;
    }
    // mkstemp makes the file private; give it the mode a plain create would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 this gives 0644.
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
    if (!ok) error = systemError("cannot set the mode of", temp);
    size_t done = 0;
    // write() may accept only part of the data, so each pass continues from done; empty data skips
    // the loop and leaves an empty file.
    while (ok && done < data.size()) {
        const ssize_t put = ::write(fd, data.data() + done, data.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            error = systemError("cannot write", path);
            ok = false;
        } else {
            done += size_t(put);
        }
    }
    // close() runs even after a failure and can itself report a late write error; testing ok keeps
    // the first message.
    if (::close(fd) != 0 && ok) {
        error = systemError("cannot write", path);
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        error = systemError("cannot write", path);
        ok = false;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace

bool compressFile(const std::string& inPath, const std::string& outPath, int lastChar,
                  std::string& error) {
    std::vector<uint8_t> input;
    if (!readWholeFile(inPath, MAX_INPUT, input, error)) return false;
    // A negative lastChar asks for the input name's last character: "a/setup.exe" gives 'e'.
    const uint8_t last = lastChar >= 0 ? uint8_t(lastChar) : lastCharOfName(inPath);
    std::vector<uint8_t> output;
    if (!compress(input.data(), input.size(), last, output)) {
        error = "cannot compress " + inPath + ": it is 4 GiB or larger";
        return false;
    }
    return writeWholeFile(outPath, output, error);
}

bool expandFile(const std::string& inPath, const std::string& outPath, std::string& error) {
    std::vector<uint8_t> input;
    // No limit here: literals cost 9 bits per byte, so a valid packed file can itself exceed 4
    // GiB.
    if (!readWholeFile(inPath, 0, input, error)) return false;
    std::vector<uint8_t> output;
    const ExpandResult result = expand(input.data(), input.size(), output);
    // Partial output from a failed expansion is dropped here, before outPath is touched.
    if (result != ExpandResult::Ok) {
        error = inPath + ": " + describeExpandResult(result);
        return false;
    }
    return writeWholeFile(outPath, output, error);
}

}  // namespace szdd
