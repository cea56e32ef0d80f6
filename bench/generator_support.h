#pragma once
// The generator's tools: a seeded random source whose output is the same on
// every platform and library, a prepared insert reused row after row,
// the calendar of the ten years and the small word tables that names,
// addresses and products are built from. Texts are UTF-8 std::string, bound
// straight into SQLite without a round trip through QString.

#include <sqlite3.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace bench::gen {

// splitmix64: tiny, fast and fully specified, so a seed gives the same shop
// whatever compiler or standard library built the program.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed) {}
    // An independent stream for one part of the shop, so adding rows to one
    // table never shifts the values of another.
    Rng(uint64_t seed, uint64_t stream) : m_state(seed * 0x9E3779B97F4A7C15ull ^ (stream + 1) * 0xD1B54A32D192ED03ull)
    {
        next();
    }
    uint64_t next();
    // 0 .. n-1; n must be positive.
    uint32_t below(uint32_t n);
    // lo .. hi inclusive.
    int range(int lo, int hi) { return lo + static_cast<int>(below(static_cast<uint32_t>(hi - lo + 1))); }
    double unit();  // [0, 1)
    bool chance(double p) { return unit() < p; }
    // 0 .. n-1, low indices far more often (a few big customers, a long tail).
    uint32_t skewed(uint32_t n);
    template <class T>
    const T &pick(const std::vector<T> &v) { return v[below(static_cast<uint32_t>(v.size()))]; }

private:
    uint64_t m_state;
};

// Fails the whole run with the engine's text.
[[noreturn]] void fail(sqlite3 *db, const std::string &what);
void exec(sqlite3 *db, const char *sql);

// One transaction around a table's rows; rolled back when left by an error.
class Tx {
public:
    explicit Tx(sqlite3 *db);
    ~Tx();
    Tx(const Tx &) = delete;
    Tx &operator=(const Tx &) = delete;
    void commit();

private:
    sqlite3 *m_db;
    bool m_done = false;
};

// "insert into <table> (<cols>) values (?, ...)" prepared once; values are
// bound left to right and row() writes them.
class Inserter {
public:
    Inserter(sqlite3 *db, const char *table, std::initializer_list<const char *> columns);
    ~Inserter();
    Inserter(const Inserter &) = delete;
    Inserter &operator=(const Inserter &) = delete;

    Inserter &t(std::string_view text);
    Inserter &i(int64_t value);
    Inserter &d(double value);
    Inserter &null();
    Inserter &blob(const void *data, int size);
    void row();
    int64_t rows() const { return m_rows; }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    std::string m_table;
    int m_next = 1;
    int m_columns = 0;
    int64_t m_rows = 0;
};

// ---- the ten years ------------------------------------------------------------
// Day 0 is 2015-01-01 (ROC 104/01/01), the last day 2024-12-31 (113/12/31).
struct Calendar {
    Calendar();
    int days() const { return static_cast<int>(roc.size()); }
    int monthOf(int day) const { return month[day]; }
    int months() const { return static_cast<int>(monthText.size()); }
    // First day of month m (0-based over the ten years), and its length.
    int firstDay(int m) const { return monthStart[m]; }
    int monthDays(int m) const { return monthStart[m + 1] - monthStart[m]; }
    int dayOfMonth(int day) const { return day - monthStart[month[day]] + 1; }

    std::vector<std::string> roc;        // yyyMMdd
    std::vector<std::string> rocDashed;  // yyy-MM-dd, the invoice's creation date
    std::vector<int> month;              // month index of a day
    std::vector<std::string> monthText;  // yyyMM per month index
    std::vector<int> monthStart;         // first day per month, one past the end last
};

// ---- words --------------------------------------------------------------------
std::string personName(Rng &r);
// "台北市中山區民生東路二段123巷4弄5號3樓" and shorter forms.
std::string address(Rng &r);
std::string phone(Rng &r);   // "02-2345-6789"
std::string mobile(Rng &r);  // "0912-345-678"
std::string taxId(Rng &r);   // 8 digits
std::string nationalId(Rng &r);  // A123456789 with its check digit
std::string email(Rng &r, std::string_view hint);

struct CompanyName {
    std::string full;   // 大華彩色印刷有限公司
    std::string brief;  // 大華彩印
};
CompanyName customerCompany(Rng &r);
CompanyName vendorCompany(Rng &r, int kind);
// What a vendor of that kind supplies or does (index into vendorKinds()).
const std::vector<std::string> &vendorKinds();

// Phrases of the sixteen categories, in category order "01-單位" ..
// "16-規格"; each list is the category's usual texts.
const std::vector<std::string> &phraseCategories();
const std::vector<std::string> &phraseTexts(int category);

const std::vector<std::string> &labelItems();     // 瓶身標, 封口貼, ...
const std::vector<std::string> &productFamilies();  // 醬油, 礦泉水, ...
const std::vector<std::string> &papers();         // 銅版紙, PP合成紙, ...
const std::vector<std::string> &inks();           // 黑, 紅, 特黃, ...
const std::vector<std::string> &units();          // 張, 個, 卷, ...

std::string pad(int64_t value, int width);
// A whole number or a decimal as the program writes numbers to text.
std::string numberText(double value);
double round2(double v);
double roundTo(double v, int decimals);

} // namespace bench::gen
