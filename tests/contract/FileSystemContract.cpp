/*
 * Runs each file operation of a backend against a target file in each of four states, and checks
 * both the returned result and the bytes left behind. Every row of the table becomes one test: a
 * fresh rig brings the target into its state, the operation runs with an ordinary user's rights,
 * and the rig then reads the outcome back. A separate test covers an output file that is used
 * after it was closed. The backend comes only from MakeFileSystemRig(), so the same table serves
 * whichever one is linked in.
 */
#include "FileSystemContract.h"

#include <gtest/gtest.h>

#include <string>

namespace contract {

namespace {

enum class Target { kPlain, kHeld, kReadOnly, kMissing };
// Mind the names: kExists is carried out by CanOpenForRead(), while kIsThere is carried out by
// Exists(). A held file tells them apart, giving false for the first and true for the second.
enum class Step { kExists, kIsThere, kCanReplace, kCreate, kCreateNew, kReplace, kRemove };

// Longer than kNew, 25 bytes against 5, so a Create that failed to truncate would leave a visible
// tail. The table keeps pointers to both strings.
const std::string kOld = "an older and longer log\r\n";
// The explicit length is needed: built from the literal alone, the string would end at the zero
// byte and hold just "S".
const std::string kNew("S\0\r\n\xB0", 5);  // bytes as given: a zero, CR LF, a byte above 127

struct Case {
    Step step;
    Target target;
    bool result;
    const std::string* after;  // the target's contents afterwards; null when missing
};

const Case kCases[] = {
    // A file counts as there when it can be opened for reading without sharing.
    {Step::kExists, Target::kPlain, true, &kOld},
    {Step::kExists, Target::kHeld, false, &kOld},
    {Step::kExists, Target::kReadOnly, true, &kOld},
    {Step::kExists, Target::kMissing, false, nullptr},
    // Anything at the name is there, whether or not it can be opened.
    {Step::kIsThere, Target::kPlain, true, &kOld},
    {Step::kIsThere, Target::kHeld, true, &kOld},
    {Step::kIsThere, Target::kReadOnly, true, &kOld},
    {Step::kIsThere, Target::kMissing, false, nullptr},
    // A new file may take the place of a missing one or of one that could be written.
    {Step::kCanReplace, Target::kPlain, true, &kOld},
    {Step::kCanReplace, Target::kHeld, false, &kOld},
    {Step::kCanReplace, Target::kReadOnly, false, &kOld},
    {Step::kCanReplace, Target::kMissing, true, nullptr},
    // Create, write, flush and close: a plain file is truncated first.
    {Step::kCreate, Target::kPlain, true, &kNew},
    {Step::kCreate, Target::kHeld, false, &kOld},
    {Step::kCreate, Target::kReadOnly, false, &kOld},
    {Step::kCreate, Target::kMissing, true, &kNew},
    // Creating a new file touches nothing that is there.
    {Step::kCreateNew, Target::kPlain, false, &kOld},
    {Step::kCreateNew, Target::kHeld, false, &kOld},
    {Step::kCreateNew, Target::kReadOnly, false, &kOld},
    {Step::kCreateNew, Target::kMissing, true, &kNew},
    {Step::kReplace, Target::kPlain, true, &kNew},
    {Step::kReplace, Target::kHeld, false, &kOld},
    {Step::kReplace, Target::kReadOnly, false, &kOld},
    {Step::kReplace, Target::kMissing, true, &kNew},
    {Step::kRemove, Target::kPlain, true, nullptr},
    {Step::kRemove, Target::kHeld, false, &kOld},
    {Step::kRemove, Target::kReadOnly, false, &kOld},
    {Step::kRemove, Target::kMissing, false, nullptr},
};

const char* Name(Step step) {
    switch (step) {
        case Step::kExists:
            return "Exists";
        case Step::kIsThere:
            return "IsThere";
        case Step::kCanReplace:
            return "CanReplace";
        case Step::kCreate:
            return "Create";
        case Step::kCreateNew:
            return "CreateNew";
        case Step::kReplace:
            return "Replace";
        case Step::kRemove:
            return "Remove";
    }
    // Reached only by a value that is no enumerator. With no default label in the switch,
    // compilers can warn when a new step is not handled.
    return "";
}

const char* Name(Target target) {
    switch (target) {
        case Target::kPlain:
            return "Plain";
        case Target::kHeld:
            return "Held";
        case Target::kReadOnly:
            return "ReadOnly";
        case Target::kMissing:
            return "Missing";
    }
    return "";
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case; a
// failing row then prints as, say, "Create on Held".
void PrintTo(const Case& c, std::ostream* os) {
    *os << Name(c.step) << " on " << Name(c.target);
}

// True only when all three calls succeed, so an error that shows up as late as the flush or close
// still counts. A failed Write skips the other two and leaves the file open until its owner
// destroys it.
bool WriteAll(platform::IOutputFile& file, const std::string& bytes) {
    return file.Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) &&
           file.Flush() && file.Close();
}

class FileSystemContract : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        rig = MakeFileSystemRig();
        // A fatal failure here keeps the test body from running, so the body may use the rig
        // unchecked.
        ASSERT_NE(rig, nullptr);
    }
    void TearDown() override { rig.reset(); }

    std::unique_ptr<FileSystemRig> rig;
};

TEST_P(FileSystemContract, Step) {
    const Case& c = GetParam();
    const std::string target = "log.txt";
    const std::string source = "log.txt.new";
    // The file has to exist before it can be held or made read-only, so this comes first. A
    // missing target is simply never put there.
    if (c.target != Target::kMissing) rig->Put(target, kOld);
    if (c.target == Target::kHeld) rig->HoldElsewhere(target);
    if (c.target == Target::kReadOnly) rig->MakeReadOnly(target);
    if (c.step == Step::kReplace) rig->Put(source, kNew);
    const std::wstring path = rig->PathOf(target);
    const std::wstring from = rig->PathOf(source);

    const bool result = rig->AsUser([&](platform::IFileSystem& files) {
        switch (c.step) {
            case Step::kExists:
                return files.CanOpenForRead(path);
            case Step::kIsThere:
                return files.Exists(path);
            case Step::kCanReplace:
                return files.CanReplace(path);
            case Step::kCreate: {
                std::unique_ptr<platform::IOutputFile> file = files.Create(path);
                // A refused Create returns null and counts as false. The file object dies with
                // this block, before the contents are read back.
                return file != nullptr && WriteAll(*file, kNew);
            }
            case Step::kCreateNew: {
                std::unique_ptr<platform::IOutputFile> file = files.CreateNew(path);
                return file != nullptr && WriteAll(*file, kNew);
            }
            case Step::kReplace:
                return files.Replace(from, path);
            case Step::kRemove:
                return files.Remove(path);
        }
        return false;
    });

    // Comes before the contents are read, since a file held without sharing could refuse the rig's
    // own read as well.
    rig->ReleaseHolds();
    EXPECT_EQ(result, c.result);
    if (c.after) {
        EXPECT_EQ(rig->Contents(target), *c.after);
    } else {
        // An empty optional means no file at all, which differs from a file of zero bytes.
        EXPECT_EQ(rig->Contents(target), std::nullopt);
    }
    if (c.step == Step::kReplace) {
        // A refused replace leaves the new file where it was.
        EXPECT_EQ(rig->Contents(source), c.result ? std::nullopt : std::optional(kNew));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FileSystemContract, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             // Gives names such as "CreateOnHeld". GoogleTest requires them to be
                             // unique, so a step and target pair may appear only once in the
                             // table.
                             return std::string(Name(param.param.step)) + "On" +
                                    Name(param.param.target);
                         });

TEST(FileSystemContractFile, AClosedFileTakesNothingMore) {
    std::unique_ptr<FileSystemRig> rig = MakeFileSystemRig();
    std::unique_ptr<platform::IOutputFile> file = rig->Files().Create(rig->PathOf("a.txt"));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(WriteAll(*file, kNew));
    const std::uint8_t byte = 1;
    EXPECT_FALSE(file->Write(&byte, 1));
    EXPECT_FALSE(file->Close());
    // Still exactly the five bytes of kNew: the refused write added nothing.
    EXPECT_EQ(rig->Contents("a.txt"), kNew);
}

}  // namespace

}  // namespace contract
