// A change statement is one commit: stopped at any write or sync of it (the operation fails, as a
// full or failing disk makes it), or with the process gone at that point (the files copied as they
// stand then, or as only their syncs left them), the table reads as before the statement or as
// after it, never half changed.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "datafile/io.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "sql/tests/enginefixture.h"

namespace {

std::string readAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A file as it stands, or absent.
struct fileImage {
    bool present = false;
    std::string bytes;
};

fileImage imageOf(const std::filesystem::path& p)
{
    fileImage out;
    out.present = std::filesystem::exists(p);
    if (out.present)
        out.bytes = readAll(p);
    return out;
}

void restore(const std::filesystem::path& p, const fileImage& image)
{
    std::error_code ignored;
    std::filesystem::remove(p, ignored);
    if (image.present)
        writeAll(p, image.bytes);
}

constexpr int fileError = 1208;  // what the stopped operation answers

class EngineCommit : public EngineTest {
protected:
    std::filesystem::path file() const { return dir / "ENGINE.DF1"; }
    std::filesystem::path journal() const { return dir / "ENGINE.DF1.jnl"; }
    std::filesystem::path copy() const { return dir / "COPY.DF1"; }
    std::filesystem::path copyJournal() const { return dir / "COPY.DF1.jnl"; }

    void openFile(const std::filesystem::path& p)
    {
        DAMcbFileName name{};
        std::snprintf(name.name, sizeof name.name, "%s", p.string().c_str());
        ASSERT_EQ(DAMcallback(eDAMcbOpenFile, &name), 0) << p;
    }
    void closeFile() { DAMcallback(eDAMcbCloseFile, nullptr); }

    // 400 accounts with an index on their number, in one commit.
    void fill()
    {
        exec("CREATE TABLE acct (id INTEGER, amount INTEGER, note CHAR(40))", false);
        exec("CREATE UNIQUE INDEX acctid ON acct (id)", false);
        dmtrans& t = *DMcurrentTrans();
        ASSERT_EQ(TRANSbegin(t), 0);
        for (int i = 0; i < 400; ++i)
            exec("INSERT INTO acct VALUES (" + std::to_string(i) + ", " + std::to_string(i * 3) + ", 'account " +
                     std::to_string(i) + "')",
                 false);
        ASSERT_EQ(TRANSend(t, true, false, true), 0);
    }
    std::vector<std::string> state() { return rows("SELECT COUNT(*), SUM(amount), SUM(id) FROM acct"); }

    // The table of the file given, read through a fresh open (which finishes a commit its journal
    // holds); the catalog file is left closed.
    std::vector<std::string> stateOf(const std::filesystem::path& p)
    {
        closeFile();
        openFile(p);
        std::vector<std::string> out = state();
        closeFile();
        return out;
    }

    // Runs first (to its end), then sql stopped at its nth write or sync (the files imaged there,
    // as they stand and as their syncs since the file was opened left them); answers sql's error.
    int stoppedAt(const std::string& first, const std::string& sql, uint32_t nth, fileImage (&asTheyStand)[2],
                  fileImage (&synced)[2])
    {
        uint32_t seen = 0;
        bool counting = false;
        synced[0] = imageOf(journal());
        synced[1] = imageOf(file());
        DMsetIoHook([&](const DMioEvent& e) {
            if (e.op != DMioOp::write && e.op != DMioOp::sync)
                return 0;
            if (counting && ++seen == nth) {
                asTheyStand[0] = imageOf(journal());
                asTheyStand[1] = imageOf(file());
                return fileError;
            }
            if (e.op == DMioOp::sync && (e.segment == 0 || e.segment == 1))
                synced[e.segment] = imageOf(e.segment == 0 ? journal() : file());
            return 0;
        });
        EXPECT_EQ(run(first).error, 0) << first;
        counting = true;
        engineRun r = run(sql);
        DMsetIoHook({});
        return r.error;
    }

    // Each step of the statement's commit, after first has committed its own change (other rows
    // than the statement's: a commit that overwrote it in place before its journal was synced,
    // or reused the journal before its own blocks were synced, would show).
    void everyStep(const std::string& first, const std::string& sql)
    {
        fill();
        closeFile();
        const fileImage pristine = imageOf(file());
        ASSERT_FALSE(imageOf(journal()).present && imageOf(journal()).bytes.size() > 32);
        openFile(file());
        EXPECT_EQ(run(first).error, 0) << first;
        const std::vector<std::string> before = state();
        uint32_t steps = 0;
        DMsetIoHook([&](const DMioEvent& e) {
            steps += e.op == DMioOp::write || e.op == DMioOp::sync;
            return 0;
        });
        EXPECT_EQ(run(sql).error, 0);
        DMsetIoHook({});
        const std::vector<std::string> after = state();
        ASSERT_NE(after, before);
        ASSERT_GE(steps, 4u) << "journal, its sync, the blocks in place, their sync";
        for (uint32_t nth = 1; nth <= steps; ++nth) {
            SCOPED_TRACE(sql + ": stopped at step " + std::to_string(nth) + " of " + std::to_string(steps));
            closeFile();
            restore(file(), pristine);
            restore(journal(), fileImage{});
            openFile(file());
            fileImage standing[2], synced[2];
            int e = stoppedAt(first, sql, nth, standing, synced);
            std::vector<std::string> now = state();
            EXPECT_TRUE(now == before || now == after) << "the open file reads half changed";
            // Only a step after the commit was whole (the journal's emptying) may fail unseen.
            EXPECT_TRUE(e != 0 || now == after) << "a failure taken for a success";
            closeFile();
            std::vector<std::string> reopened = stateOf(file());
            EXPECT_TRUE(reopened == before || reopened == after) << "reopened";
            if (e != 0 && now == before)
                EXPECT_EQ(reopened, before) << "a change reported failed and seen undone comes back";
            // The process gone at that point: the files as they stood, or with their unsynced bytes lost.
            const std::pair<const fileImage*, const char*> images[] = {{standing, "as they stood"},
                                                                      {synced, "as their syncs left them"}};
            for (const auto& [image, name] : images) {
                restore(copy(), image[1]);
                restore(copyJournal(), image[0]);
                std::vector<std::string> seen = stateOf(copy());
                EXPECT_TRUE(seen == before || seen == after) << "the files " << name;
            }
            openFile(file());
        }
    }
};

TEST_F(EngineCommit, AnUpdateStoppedAtAnyStepIsWholeOrNotAtAll)
{
    everyStep("UPDATE acct SET amount = amount - 1 WHERE id >= 300", "UPDATE acct SET amount = amount + 7 WHERE id < 300");
}

TEST_F(EngineCommit, ADeleteStoppedAtAnyStepIsWholeOrNotAtAll)
{
    everyStep("UPDATE acct SET amount = 0 WHERE id < 100", "DELETE FROM acct WHERE id >= 150");
}

TEST_F(EngineCommit, AnInsertStoppedAtAnyStepIsWholeOrNotAtAll)
{
    everyStep("DELETE FROM acct WHERE id < 10", "INSERT INTO acct VALUES (1000, 5, 'a new account')");
}

}  // namespace
