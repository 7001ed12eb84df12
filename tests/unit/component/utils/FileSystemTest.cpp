/*
 * Checks directory creation, removal, listing and existence tests against the real disk, along
 * with the string helpers that split paths. Each test that touches the disk has its own temporary
 * directory, where it acts through the class under test and then looks at what is left. The last
 * test runs the same operations through a shared object, which must first be told its writable
 * path because relative names are resolved against it.
 */
#include <sys/stat.h>
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "engine/base/FileUtils.h"
#include "utils/FileSystemPosixImpl.h"
#include "utils/FileUtilsExt.h"

namespace {

using testsupport::readFile;
using testsupport::runCommand;
using testsupport::TempDir;
using testsupport::writeFile;

// Sorts the full paths, since a directory walk promises no order and callers compare against a
// fixed list. Every entry must also carry kind 0, symbolic links included.
std::vector<std::string> listed(FileSystemPosixImpl& fs, const std::string& path) {
    std::vector<std::string> paths;
    for (const FileInfo& info : fs.getFileList(path)) {
        EXPECT_EQ(info.kind, 0);
        paths.push_back(info.fullPath);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(FileSystemPosixImpl, CreateDirMakesMissingParentsWithMode0775) {
    TempDir tmp;
    FileSystemPosixImpl fs;
    ASSERT_EQ(runCommand("mkdir " + tmp.file("x")), 0);
    fs.createDir(tmp.file("x/y/z"));
    fs.createDir(tmp.file("p/q/"));
    fs.createDir("");
    fs.createDir(tmp.file("x"));  // existing: nothing happens

    // "x" is left out because the shell's mkdir made it, with a mode that createDir does not
    // decide.
    for (const char* dir : {"x/y", "x/y/z", "p", "p/q"}) {
        struct stat info;
        ASSERT_EQ(stat(tmp.file(dir).c_str(), &info), 0) << dir;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << dir;
        // The mask can only be read by setting it, so it is set to 0 and put back at once. With a
        // mask of 022 the expected mode is 0775 & ~022 = 0755.
        mode_t umaskNow = umask(0);
        umask(umaskNow);
        EXPECT_EQ(info.st_mode & 0777, 0775 & ~umaskNow) << dir;
    }
}

TEST(FileSystemPosixImpl, RemoveDirTakesEverythingButNeverFollowsLinks) {
    TempDir tmp;
    FileSystemPosixImpl fs;
    writeFile(tmp.file("keep/precious.txt"), "keep");
    writeFile(tmp.file("tree/a.txt"), "a");
    writeFile(tmp.file("tree/sub/deeper/b.txt"), "b");
    writeFile(tmp.file("tree/.hidden"), "h");
    // Two links lead to "keep": one deep inside the tree, met during the recursive walk, and one
    // passed to removeDir directly.
    ASSERT_EQ(runCommand("mkdir " + tmp.file("tree/sub/empty") + " && ln -s " + tmp.file("keep") +
                         " " + tmp.file("tree/sub/link") + " && ln -s " + tmp.file("keep") + " " +
                         tmp.file("dirlink")),
              0);

    fs.removeDir(tmp.file("tree"));
    EXPECT_FALSE(fs.isAbsolutePathExists(tmp.file("tree")));
    fs.removeDir(tmp.file("dirlink"));  // the link goes, not what it points at
    EXPECT_FALSE(fs.isAbsolutePathExists(tmp.file("dirlink")));
    // The file behind both links must still have its content, which fails if either removal went
    // through a link.
    EXPECT_EQ(readFile(tmp.file("keep/precious.txt")), "keep");
    // A missing path and an empty one must simply return.
    fs.removeDir(tmp.file("never-there"));
    fs.removeDir("");
}

TEST(FileSystemPosixImpl, GetFileListWalksEveryFileBelowThePath) {
    TempDir tmp;
    FileSystemPosixImpl fs;
    writeFile(tmp.file("keep/outside.txt"), "o");
    writeFile(tmp.file("d/one.txt"), "1");
    writeFile(tmp.file("d/s/two.txt"), "2");
    writeFile(tmp.file("d/s/t/three.txt"), "3");
    ASSERT_EQ(runCommand("mkdir " + tmp.file("d/empty") + " && ln -s " + tmp.file("keep") + " " +
                         tmp.file("d/link")),
              0);
    // The link is reported as an entry itself, so outside.txt behind it is not listed, and the
    // empty directory adds nothing. '/' sorts before 'w', which puts "d/s/t/three.txt" ahead of
    // "d/s/two.txt".
    const std::vector<std::string> expected = {tmp.file("d/link"), tmp.file("d/one.txt"),
                                               tmp.file("d/s/t/three.txt"),
                                               tmp.file("d/s/two.txt")};
    EXPECT_EQ(listed(fs, tmp.file("d")), expected);
    // A trailing slash must not show up as a doubled slash in the results.
    EXPECT_EQ(listed(fs, tmp.file("d/")), expected);
    EXPECT_TRUE(listed(fs, tmp.file("missing")).empty());
    EXPECT_TRUE(listed(fs, "").empty());
}

TEST(FileSystemPosixImpl, ExistenceAndRemoveFile) {
    TempDir tmp;
    FileSystemPosixImpl fs;
    writeFile(tmp.file("f"), "x");
    ASSERT_EQ(runCommand("chmod 000 " + tmp.file("f")), 0);
    EXPECT_TRUE(fs.isAbsolutePathExists(tmp.file("f")));  // no permission needed
    EXPECT_TRUE(fs.isAbsolutePathExists(tmp.path()));
    EXPECT_FALSE(fs.isAbsolutePathExists(tmp.file("g")));
    EXPECT_FALSE(fs.isAbsolutePathExists(""));
    // Unlinking needs write permission on the directory, not on the file, so mode 000 does not
    // stop it.
    fs.removeFile(tmp.file("f"));
    fs.removeFile(tmp.file("g"));
    EXPECT_FALSE(fs.isAbsolutePathExists(tmp.file("f")));
}

TEST(FileSystemIntf, DefaultsDoNothing) {
    TempDir tmp;
    FileSystemIntf fs;
    fs.createDir(tmp.file("x"));
    EXPECT_FALSE(fs.isAbsolutePathExists(tmp.path()));
    EXPECT_TRUE(fs.getFileList(tmp.path()).empty());
    // The base class would answer false in any case, so the real implementation is asked whether
    // createDir left something on disk.
    EXPECT_FALSE(FileSystemPosixImpl().isAbsolutePathExists(tmp.file("x")));
}

// getDirPath keeps everything up to and including the last slash; getParentPath first drops
// trailing slashes and then the last name. For "a/b/c//" the first returns the whole string, the
// second cuts it to "a/b/c" and then to "a/b/". Nothing is left of "/" after the first cut, so its
// parent is empty.
TEST(FileUtilsExt, PathHelpers) {
    struct Case {
        const char* path;
        const char* dir;
        const char* parent;
    } cases[] = {
        {"a/b/c", "a/b/", "a/b/"},
        {"a/b/c/", "a/b/c/", "a/b/"},
        {"a/b/c//", "a/b/c//", "a/b/"},
        {"name", "", ""},
        {"name/", "name/", ""},
        {"/top", "/", "/"},
        {"/", "/", ""},
        {"", "", ""},
        {"/a/b", "/a/", "/a/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QN::FileUtilsExt::getDirPath(c.path), c.dir) << c.path;
        EXPECT_EQ(QN::FileUtilsExt::getParentPath(c.path), c.parent) << c.path;
    }
}

TEST(FileUtilsExt, WriteablePathAndForwarding) {
    TempDir tmp;
    engine::FileUtils::getInstance()->setWritablePath(tmp.path());
    QN::FileUtilsExt* ext = QN::FileUtilsExt::getInstance();
    ASSERT_EQ(ext, QN::FileUtilsExt::getInstance());
    EXPECT_EQ(ext->getWriteablePath(), tmp.path());
    const std::string target = ext->getAbsolutePathByWriteablePath("res/sub");
    // The join adds no separator, so the writable path has to end in a slash already.
    EXPECT_EQ(target, tmp.path() + "res/sub");

    ext->createDir(target);
    writeFile(target + "/f.txt", "f");
    EXPECT_TRUE(ext->isAbsolutePathExists(target));
    // The listing starts one level above the file, so it has to descend into "sub" to find it.
    ASSERT_EQ(ext->getFileList(tmp.file("res")).size(), 1u);
    ext->removeFile(target + "/f.txt");
    // "sub" still exists here, but directories are not reported.
    EXPECT_TRUE(ext->getFileList(tmp.file("res")).empty());
    ext->removeDir(tmp.file("res"));
    EXPECT_FALSE(ext->isAbsolutePathExists(tmp.file("res")));
}

}  // namespace
