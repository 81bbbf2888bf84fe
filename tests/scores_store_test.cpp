// The score stores: one table of behaviour run against SQLite and against a
// real PostgreSQL, the choice of store from --db, and several real
// trivello-scores instances sharing one PostgreSQL database (under load, and
// while the database restarts).
//
// PostgreSQL comes from tools/with_postgres.sh, which CTest runs this test
// under (TRIVELLO_PG, TRIVELLO_PG_CTL); without it the PostgreSQL cases are
// skipped. The instance tests also need TRIVELLO_SCORES_BINARY.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h> // the servers die with the test, whatever happens to it
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "page.h"
#include "store_pg.h"
#include "support/ScoresHttpClient.h"

using namespace scores;

namespace {

const size_t npos = std::string::npos;

std::string env(const char *name) {
  const char *v = getenv(name);
  return v != nullptr ? v : "";
}

// A temporary folder, removed afterwards.
struct TempDir {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("trivello-store-test-" + std::to_string(getpid()));
  TempDir() { std::filesystem::create_directories(dir); }
  ~TempDir() { std::filesystem::remove_all(dir); }
  std::string file(const std::string &name) const { return (dir / name).string(); }
};

// Runs SQL behind a store's back: the first value of every row, joined by
// commas, or "ERROR: ...".
std::string pgQuery(const std::string &conninfo, const std::string &sql) {
  PGconn *conn = PQconnectdb(conninfo.c_str());
  PGresult *res = PQexec(conn, sql.c_str());
  std::string out;
  if (PQresultStatus(res) != PGRES_TUPLES_OK && PQresultStatus(res) != PGRES_COMMAND_OK)
    out = std::string("ERROR: ") + PQerrorMessage(conn);
  for (int i = 0; PQresultStatus(res) == PGRES_TUPLES_OK && i < PQntuples(res); i++)
    out += (i > 0 ? "," : "") + std::string(PQgetvalue(res, i, 0));
  PQclear(res);
  PQfinish(conn);
  return out;
}

// The same on an SQLite file.
std::string sqliteQuery(const std::string &path, const std::string &sql) {
  sqlite3 *db = nullptr;
  sqlite3_open(path.c_str(), &db);
  std::string out;
  auto collect = [](void *to, int, char **values, char **) {
    std::string &out = *static_cast<std::string *>(to);
    out += (out.empty() ? "" : ",") + std::string(values[0] != nullptr ? values[0] : "");
    return 0;
  };
  char *message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), collect, &out, &message) != SQLITE_OK)
    out = "ERROR: " + std::string(message != nullptr ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
  return out;
}

// A new empty database on the test's PostgreSQL; its connection string.
std::string freshPgDatabase() {
  static std::atomic<int> next{0};
  std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(next++);
  EXPECT_EQ(pgQuery(env("TRIVELLO_PG"), "CREATE DATABASE " + name), "");
  return pgWithDatabase(env("TRIVELLO_PG"), name);
}

// ---- the behaviour table, run against both stores ----------------------------------

struct Backend {
  const char *name;
  bool postgres;
  const char *futureSchema; // SQL that marks the database as made by a newer server
};

class StoreTable : public ::testing::TestWithParam<Backend> {
protected:
  void SetUp() override {
    if (GetParam().postgres && env("TRIVELLO_PG").empty())
      GTEST_SKIP() << "no PostgreSQL: run under tools/with_postgres.sh";
    where = GetParam().postgres ? freshPgDatabase() : dir.file("scores.sqlite");
  }
  std::unique_ptr<ScoreStore> open() {
    std::string error;
    std::unique_ptr<ScoreStore> store = openStore(where, error);
    EXPECT_TRUE(store) << error;
    return store;
  }

  TempDir dir;
  std::string where;
};

TEST_P(StoreTable, KeepsTheTenBestByteForByteAndEqualScoresInSubmissionOrder) {
  // In submission order: an accent in ISO-8859-1, the largest score, a name
  // of 24 bytes, bytes that are no valid UTF-8, SQL.
  const Entry sent[] = {{"first", 700},
                        {"Ren\xE9", 2147483647},
                        {"second", 700},
                        {"wwwwwwwwwwwwwwwwwwwwwwww", 16777216},
                        {"\xFF\x80\xA0 x", 65536},
                        {"'); DROP TABLE scores;--", 501},
                        {"p800", 800},
                        {"p900", 900},
                        {"p1000", 1000},
                        {"p1100", 1100}};
  {
    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->qualify(500), Answer::No); // above 500 only
    EXPECT_EQ(store->qualify(501), Answer::Yes);
    EXPECT_EQ(store->submit("low", 500), SubmitResult::NotQualifying);
    for (const Entry &e : sent)
      ASSERT_EQ(store->submit(e.name, e.score), SubmitResult::Stored) << e.name;
  }
  auto store = open(); // all of it is still there when opened again
  ASSERT_TRUE(store);
  EXPECT_EQ(plainTopTen(store->topTen()),
            "Ren\xE9,2147483647,wwwwwwwwwwwwwwwwwwwwwwww,16777216,\xFF\x80\xA0 x,65536,p1100,1100,p1000,1000,"
            "p900,900,p800,800,first,700,second,700,'); DROP TABLE scores;--,501");
  // Full: a score equal to the tenth goes after it.
  EXPECT_EQ(store->qualify(501), Answer::No);
  EXPECT_EQ(store->qualify(502), Answer::Yes);
  EXPECT_EQ(store->submit("tie", 501), SubmitResult::NotQualifying);
  EXPECT_EQ(store->submit("in", 502), SubmitResult::Stored);
  EXPECT_EQ(store->countStored(), 11);
  std::vector<Entry> top;
  ASSERT_TRUE(store->readTopTen(top));
  ASSERT_EQ(top.size(), 10u);
  EXPECT_EQ(top.back().name, "in");
}

TEST_P(StoreTable, InstancesStartTogetherConcurrentSubmitsLoseNothingAndANewerSchemaIsRefused) {
  // Several instances starting together on a new database all come up.
  std::vector<std::unique_ptr<ScoreStore>> stores(4);
  std::vector<std::thread> threads;
  for (auto &s : stores)
    threads.emplace_back([&] { s = open(); });
  for (std::thread &t : threads)
    t.join();
  for (auto &s : stores)
    ASSERT_TRUE(s);
  threads.clear();
  std::atomic<int> stored{0};
  for (int t = 0; t < 8; t++)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; i++)
        stored += stores[0]->submit("w", 501 + t * 40 + i) == SubmitResult::Stored;
    });
  for (std::thread &t : threads)
    t.join();
  EXPECT_EQ(stores[0]->countStored(), stored.load());
  std::vector<Entry> top = stores[0]->topTen();
  ASSERT_EQ(top.size(), 10u);
  for (int i = 0; i < 10; i++)
    EXPECT_EQ(top[i].score, 501 + 8 * 40 - 1 - i);
  stores.clear();

  std::string done = GetParam().postgres ? pgQuery(where, GetParam().futureSchema)
                                         : sqliteQuery(where, GetParam().futureSchema);
  ASSERT_EQ(done, "");
  std::string error;
  EXPECT_FALSE(openStore(where, error));
  EXPECT_NE(error.find("newer"), npos) << error;
}

INSTANTIATE_TEST_SUITE_P(BothStores, StoreTable,
                         ::testing::Values(Backend{"SQLite", false, "PRAGMA user_version = 99"},
                                           Backend{"PostgreSQL", true, "UPDATE trivello_schema SET version = 99"}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- what only one of the stores does ------------------------------------------------

TEST(SqliteStore, AdoptsTheTableOfAnEarlierServerAndJournalsInWalMode) {
  TempDir dir;
  std::string path = dir.file("old.sqlite");
  ASSERT_EQ(sqliteQuery(path, "CREATE TABLE scores (id INTEGER PRIMARY KEY AUTOINCREMENT, name BLOB NOT NULL,"
                              " score INTEGER NOT NULL CHECK (score BETWEEN 0 AND 2147483647),"
                              " submitted_at INTEGER NOT NULL);"
                              "INSERT INTO scores (name, score, submitted_at) VALUES (x'416e6e', 4321, 0);"),
            "");
  std::string error;
  auto store = openStore(path, error);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(plainTopTen(store->topTen()), "Ann,4321");
  EXPECT_EQ(sqliteQuery(path, "PRAGMA journal_mode"), "wal");
}

TEST(StoreOpening, WhatCannotBeOpenedIsRefusedWithAReason) {
  TempDir dir;
  std::ofstream(dir.file("text.sqlite")) << "this is not a database, just some text that is long enough to matter";
  std::vector<std::string> targets = {dir.file("text.sqlite"), dir.file("missing/folder/s.sqlite")};
  if (!env("TRIVELLO_PG").empty())
    targets.push_back(pgWithDatabase(env("TRIVELLO_PG"), "no_such_database"));
  for (const std::string &where : targets) {
    std::string error;
    EXPECT_FALSE(openStore(where, error)) << where;
    EXPECT_FALSE(error.empty()) << where;
  }
}

TEST(StoreOpening, DbChoosesTheStoreAndLogsNoPassword) {
  for (const char *sqlite : {"/var/lib/trivello/scores.sqlite", "scores.sqlite", "./host=a.sqlite", "hostile=1", ""})
    EXPECT_FALSE(isPostgresTarget(sqlite)) << sqlite;
  for (const char *postgres : {"postgresql://trivello@db.lan/scores", "postgres://db.lan:5433/scores",
                               "host=/run/postgresql dbname=scores", "  dbname = scores", "user=a password=b host=c"})
    EXPECT_TRUE(isPostgresTarget(postgres)) << postgres;
  EXPECT_EQ(describeStore("/tmp/s.sqlite"), "/tmp/s.sqlite");
  for (const char *secret : {"postgresql://ann:hunter2@db.lan/scores", "host=db.lan password=hunter2 dbname=scores"}) {
    std::string shown = describeStore(secret);
    EXPECT_EQ(shown.find("hunter2"), npos) << shown;
    EXPECT_NE(shown.find("db.lan"), npos) << shown;
  }
}

// ---- several real servers on one PostgreSQL ---------------------------------------

using Request = std::pair<int, std::string>; // port and target

// Sends every request at once, from 128 clients; the replies in order.
std::vector<RawReply> fetchAll(const std::vector<Request> &requests) {
  std::vector<RawReply> replies(requests.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < 128; c++)
    clients.emplace_back([&] {
      for (size_t i = next++; i < requests.size(); i = next++)
        replies[i] = Get(requests[i].first, requests[i].second);
    });
  for (std::thread &c : clients)
    c.join();
  return replies;
}

// A real trivello-scores on a free loopback port, its output in a file.
// It is stopped with SIGTERM at the end, and killed should the test die.
class ServerProcess {
public:
  ServerProcess(const std::string &db, const std::string &log) : _log(log) {
    std::string binary = env("TRIVELLO_SCORES_BINARY");
    pid_t parent = getpid();
    fflush(nullptr); // else the child would write out the parent's buffered output again
    _pid = fork();
    if (_pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent || freopen(log.c_str(), "w", stdout) == nullptr || dup2(1, 2) < 0)
        _exit(1);
      execl(binary.c_str(), binary.c_str(), "--address", "127.0.0.1", "--port", "0", "--db", db.c_str(),
            "--submits-per-minute", "0", "--qualifies-per-minute", "0", "--max-connections", "0", "--max-per-address",
            "0", (char *)nullptr);
      _exit(127);
    }
    const std::string listening = "listening on http://127.0.0.1:";
    for (int i = 0; i < 1000 && port == 0 && waitpid(_pid, nullptr, WNOHANG) == 0; i++) { // 10 s at most
      size_t at = output().find(listening);
      if (at != npos)
        port = atoi(output().c_str() + at + listening.size());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~ServerProcess() {
    kill(_pid, SIGTERM);
    waitpid(_pid, nullptr, 0);
  }
  std::string output() const {
    std::ifstream in(_log);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  Request submit(const std::string &name, int score) const {
    return {port, kScoresBase + "scoresubmit.php?name=" + name + "&score=" + std::to_string(score)};
  }

  int port = 0;

private:
  std::string _log;
  pid_t _pid = -1;
};

// Two servers on a fresh database.
class ScoresInstances : public ::testing::Test {
protected:
  void SetUp() override {
    if (env("TRIVELLO_PG").empty() || env("TRIVELLO_SCORES_BINARY").empty())
      GTEST_SKIP() << "needs tools/with_postgres.sh and TRIVELLO_SCORES_BINARY";
    db = freshPgDatabase();
    a = std::make_unique<ServerProcess>(db, dir.file("a.log"));
    b = std::make_unique<ServerProcess>(db, dir.file("b.log"));
    ASSERT_GT(a->port, 0) << a->output();
    ASSERT_GT(b->port, 0) << b->output();
  }

  TempDir dir;
  std::string db;
  std::unique_ptr<ServerProcess> a, b;
};

TEST_F(ScoresInstances, TwoInstancesTake2000ConcurrentSubmitsLoseNoneAndShowOneTopTen) {
  // Distinct scores 550..100500 (scores a game can make) in a shuffled order,
  // every other one to each.
  std::vector<int> scores(2000);
  for (int i = 0; i < 2000; i++)
    scores[i] = 550 + 50 * i;
  std::shuffle(scores.begin(), scores.end(), std::mt19937(19));
  std::vector<Request> requests;
  for (size_t i = 0; i < scores.size(); i++)
    requests.push_back((i % 2 ? b : a)->submit("P" + std::to_string(scores[i]), scores[i]));
  std::vector<RawReply> replies = fetchAll(requests);
  std::set<int> acknowledged;
  for (size_t i = 0; i < replies.size(); i++) {
    ASSERT_EQ(replies[i].status, 200) << requests[i].second << " " << replies[i].body;
    ASSERT_TRUE(replies[i].body == "ok" || replies[i].body == "no") << replies[i].body;
    if (replies[i].body == "ok")
      acknowledged.insert(scores[i]);
  }
  std::string expected; // nothing acknowledged is lost, nothing else is stored
  for (int s : acknowledged)
    expected += (expected.empty() ? "" : ",") + std::to_string(s);
  EXPECT_EQ(pgQuery(db, "SELECT score FROM scores ORDER BY score"), expected);
  std::string top;
  for (int s = 100500; s > 100000; s -= 50)
    top += (top.empty() ? "P" : ",P") + std::to_string(s) + "," + std::to_string(s);
  EXPECT_EQ(Get(a->port, kScoresBase + "shown.php").body, top);
  EXPECT_EQ(Get(b->port, kScoresBase + "shown.php").body, top);
  // A score one instance acknowledges is in the other's very next reply.
  EXPECT_EQ(Get(a->port, a->submit("Q", 100550).second).body, "ok");
  EXPECT_EQ(Get(b->port, kScoresBase + "shown.php").body, "Q,100550," + top.substr(0, top.rfind(",P")));
}

TEST_F(ScoresInstances, ADatabaseRestartGivesCleanErrorsAndNeverAWrongOk) {
  std::string ctl = env("TRIVELLO_PG_CTL");
  ASSERT_FALSE(ctl.empty());
  PgStore direct; // beside the servers, for the count of what is stored
  ASSERT_TRUE(direct.open(db)) << direct.error();
  // Waves of 40 concurrent submits of rising scores, split between the two;
  // every reply kept with its score.
  std::vector<std::pair<int, RawReply>> sent;
  auto wave = [&] {
    std::vector<Request> requests;
    for (int i = 0; i < 40; i++)
      requests.push_back((i % 2 ? b : a)->submit("N", 550 + 50 * (int)(sent.size() + i)));
    std::vector<RawReply> replies = fetchAll(requests);
    for (const RawReply &r : replies)
      sent.push_back({550 + 50 * (int)sent.size(), r});
    return replies;
  };
  wave();
  std::thread during(wave);                                         // the database stops while a wave is on its way
  EXPECT_EQ(system((ctl + " stop -m fast >/dev/null").c_str()), 0); // no ASSERT while a wave runs
  during.join();
  for (const RawReply &r : wave())
    EXPECT_EQ(r.status, 500) << r.body;
  // Reads fail cleanly too, rather than showing an empty or an old table; a
  // score too low for any table needs no database.
  for (const char *target : {"shown.php", "ishighscore.php?subscore=900", ""})
    EXPECT_EQ(Get(a->port, kScoresBase + target).status, 500) << target;
  EXPECT_EQ(Get(b->port, b->submit("low", 500).second).body, "no");
  EXPECT_EQ(direct.countStored(), -1);
  during = std::thread(wave); // and starts again while another is on its way
  EXPECT_EQ(system((ctl + " start >/dev/null").c_str()), 0);
  during.join();
  for (const RawReply &r : wave()) // once it is back, the servers reconnect by themselves
    EXPECT_EQ(r.status, 200) << r.body;

  std::string stored = "," + pgQuery(db, "SELECT score FROM scores") + ",";
  for (const auto &[score, reply] : sent) {
    EXPECT_TRUE(reply.status == 500 || (reply.status == 200 && (reply.body == "ok" || reply.body == "no")))
        << score << ": " << reply.status << " " << reply.body;
    if (reply.body == "ok") {
      EXPECT_NE(stored.find("," + std::to_string(score) + ","), npos) << score << " was acknowledged but is not stored";
    }
  }
  EXPECT_NE(a->output().find("trivello-scores: database:"), npos) << a->output();
  EXPECT_NE(b->output().find("trivello-scores: database:"), npos) << b->output();
}

} // namespace
