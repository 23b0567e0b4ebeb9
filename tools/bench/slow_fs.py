#!/usr/bin/python3
"""slow_fs.py ROOT MOUNTPOINT [--write-ms N] [--fsync-ms N]

A pass-through file system of ROOT at MOUNTPOINT (FUSE, through Debian's python3-fusepy) whose
every write and every fsync sleeps first: a destination as slow as a USB stick or a network share,
for the responsiveness benchmark. Runs in the foreground until unmounted (umount MOUNTPOINT).
Needs /dev/fuse and the right to mount (root).
"""
import argparse
import errno
import os
import sys
import time

try:
    from fusepy import FUSE, FuseOSError, Operations  # Debian's name for the module
except ImportError:
    from fuse import FUSE, FuseOSError, Operations


class SlowPassThrough(Operations):
    def __init__(self, root, write_seconds, fsync_seconds):
        self.root = os.path.realpath(root)
        self.write_seconds = write_seconds
        self.fsync_seconds = fsync_seconds

    def _path(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def __call__(self, op, path, *args):
        # Every OSError becomes the caller's errno, as the kernel would give it.
        try:
            return super().__call__(op, path, *args)
        except OSError as e:
            raise FuseOSError(e.errno or errno.EIO)

    # ---- names and attributes ----

    def access(self, path, mode):
        if not os.access(self._path(path), mode):
            raise FuseOSError(errno.EACCES)

    def getattr(self, path, fh=None):
        st = os.lstat(self._path(path))
        return {key: getattr(st, key) for key in (
            "st_mode", "st_nlink", "st_uid", "st_gid", "st_size", "st_atime", "st_mtime", "st_ctime")}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._path(path))

    def readlink(self, path):
        return os.readlink(self._path(path))

    def chmod(self, path, mode):
        os.chmod(self._path(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self._path(path), uid, gid)

    def utimens(self, path, times=None):
        os.utime(self._path(path), times)

    def mkdir(self, path, mode):
        os.mkdir(self._path(path), mode)

    def rmdir(self, path):
        os.rmdir(self._path(path))

    def unlink(self, path):
        os.unlink(self._path(path))

    def symlink(self, target, source):
        os.symlink(source, self._path(target))

    def rename(self, old, new):
        os.rename(self._path(old), self._path(new))

    def link(self, target, source):
        os.link(self._path(source), self._path(target))

    def statfs(self, path):
        st = os.statvfs(self._path(path))
        return {key: getattr(st, key) for key in (
            "f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files", "f_flag",
            "f_frsize", "f_namemax")}

    # Wine keeps the DOS attributes in an extended attribute.
    def getxattr(self, path, name, position=0):
        try:
            return os.getxattr(self._path(path), name)
        except OSError as e:
            raise FuseOSError(errno.ENODATA if e.errno == errno.ENODATA else e.errno)

    def setxattr(self, path, name, value, options, position=0):
        os.setxattr(self._path(path), name, value, options)

    def listxattr(self, path):
        return os.listxattr(self._path(path))

    def removexattr(self, path, name):
        os.removexattr(self._path(path), name)

    # ---- file contents ----

    def open(self, path, flags):
        return os.open(self._path(path), flags)

    def create(self, path, mode, fi=None):
        return os.open(self._path(path), os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        time.sleep(self.write_seconds)
        return os.pwrite(fh, data, offset)

    def truncate(self, path, length, fh=None):
        if fh is not None:
            os.ftruncate(fh, length)
        else:
            os.truncate(self._path(path), length)

    def flush(self, path, fh):
        return 0

    def release(self, path, fh):
        os.close(fh)

    def fsync(self, path, datasync, fh):
        time.sleep(self.fsync_seconds)
        if datasync:
            os.fdatasync(fh)
        else:
            os.fsync(fh)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("root")
    parser.add_argument("mountpoint")
    parser.add_argument("--write-ms", type=float, default=20)
    parser.add_argument("--fsync-ms", type=float, default=1000)
    args = parser.parse_args()
    if not os.path.exists("/dev/fuse"):
        sys.exit("slow_fs: no /dev/fuse here: the slow file system cannot be mounted")
    FUSE(SlowPassThrough(args.root, args.write_ms / 1000, args.fsync_ms / 1000), args.mountpoint,
         foreground=True, nothreads=False, big_writes=True, max_write=131072, default_permissions=True,
         allow_other=True)


if __name__ == "__main__":
    main()
