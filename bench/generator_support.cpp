/*
 * Supplies what the table writers build rows from: repeatable random numbers, SQLite statement and
 * transaction wrappers, a ten-year calendar and made-up names, addresses and numbers. The text
 * makers draw from the Rng they are given, so the same generator state gives the same text, and an
 * added draw changes what follows. An Inserter takes values in column order through chained calls
 * and sends them with row(), usually inside a Tx that must be committed to last. SQLite errors in
 * preparing, stepping, beginning and committing are thrown as exceptions.
 */
#include "bench/generator_support.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace bench::gen {

// This is SplitMix64: the state only moves by a fixed odd step, so it passes through all 2^64
// values before repeating, and the shifts and multiplications shape the output without feeding
// back into the state.
uint64_t Rng::next()
{
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Scales the upper 32 random bits to 0..n-1 with a multiplication instead of a remainder: for n =
// 10, upper bits of 0x80000000 give 5. It uses one draw whatever n is. For n = 0 it returns 0, so
// callers that index a list must know it is not empty.
uint32_t Rng::below(uint32_t n)
{
    return static_cast<uint32_t>(((next() >> 32) * static_cast<uint64_t>(n)) >> 32);
}

// The top 53 bits fill a double's precision exactly, and the divisor is 2^53, so the result is at
// least 0 and below 1.
double Rng::unit()
{
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

// Cubing the draw favours low indices: for n = 100 a draw of 0.5 gives 12, so about half the
// results fall in the first eighth. n must be at least 1, since n - 1 wraps around for 0.
uint32_t Rng::skewed(uint32_t n)
{
    const double u = unit();
    const uint32_t k = static_cast<uint32_t>(u * u * u * n);
    return k < n ? k : n - 1;
}

// sqlite3_errmsg tells of the latest call on the connection, so this has to be called before
// anything else uses db. It does not return.
void fail(sqlite3 *db, const std::string &what)
{
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

void exec(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // The message is copied first because SQLite allocated it and it has to be freed before
        // the throw leaves the function.
        std::string text = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(std::string(sql) + ": " + text);
    }
}

// SQLite does not nest BEGIN, so only one Tx may be open on a connection at a time. If BEGIN
// fails, the constructor throws and no rollback follows.
Tx::Tx(sqlite3 *db) : m_db(db) { exec(db, "BEGIN"); }

// Calls SQLite directly because exec() throws, and this may run while another exception is already
// unwinding.
Tx::~Tx()
{
    if (!m_done)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Tx::commit()
{
    exec(m_db, "COMMIT");
    // Set only once COMMIT has succeeded, so a failed commit is still rolled back by the
    // destructor.
    m_done = true;
}

// Prepares one statement for reuse by every row. Columns a and b of table T give insert into "T"
// ("a", "b") values (?, ?), so the values must later be bound in the order of this list.
Inserter::Inserter(sqlite3 *db, const char *table, std::initializer_list<const char *> columns)
    : m_db(db), m_table(table), m_columns(static_cast<int>(columns.size()))
{
    std::string sql = "insert into \"" + m_table + "\" (";
    std::string marks;
    bool first = true;
    for (const char *c : columns) {
        if (!first) {
            sql += ", ";
            marks += ", ";
        }
        sql += "\"";
        sql += c;
        sql += "\"";
        marks += "?";
        first = false;
    }
    sql += ") values (" + marks + ")";
    if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK)
        fail(db, "prepare " + m_table);
}

// The statement must be finalized before the connection is closed, so an Inserter may not outlive
// its database.
Inserter::~Inserter() { sqlite3_finalize(m_stmt); }

// SQLITE_TRANSIENT makes SQLite copy the text, so temporaries such as a joined string may be
// passed. An empty string is stored as empty text, but a view whose data pointer is null becomes
// NULL. m_next moves on even past the last column, which lets row() notice a surplus.
Inserter &Inserter::t(std::string_view text)
{
    sqlite3_bind_text(m_stmt, m_next++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Inserter &Inserter::i(int64_t value)
{
    sqlite3_bind_int64(m_stmt, m_next++, value);
    return *this;
}

Inserter &Inserter::d(double value)
{
    sqlite3_bind_double(m_stmt, m_next++, value);
    return *this;
}

Inserter &Inserter::null()
{
    sqlite3_bind_null(m_stmt, m_next++);
    return *this;
}

Inserter &Inserter::blob(const void *data, int size)
{
    sqlite3_bind_blob(m_stmt, m_next++, data, size, SQLITE_TRANSIENT);
    return *this;
}

void Inserter::row()
{
    // Parameters count from 1, so m_next - 1 values have been given. Too few or too many throw
    // before anything is inserted.
    if (m_next - 1 != m_columns)
        throw std::logic_error(m_table + ": " + std::to_string(m_next - 1) + " values for "
                               + std::to_string(m_columns) + " columns");
    if (sqlite3_step(m_stmt) != SQLITE_DONE)
        fail(m_db, "insert into " + m_table);
    // A reset keeps the old bindings. The count check above means that every column is bound anew,
    // so no value carries over from the previous row.
    sqlite3_reset(m_stmt);
    m_next = 1;
    ++m_rows;
}

// ---- calendar -----------------------------------------------------------------

Calendar::Calendar()
{
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    char buf[32];
    // The ten years hold 3653 days and 120 months. roc, rocDashed and month are filled side by
    // side, so one day index from 0 serves all three.
    for (int y = 2015; y <= 2024; ++y) {
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        for (int m = 1; m <= 12; ++m) {
            // Taken before the month's days are added, so it is the index of its first day: 0 for
            // January 2015, 31 for February, 59 for March.
            monthStart.push_back(static_cast<int>(roc.size()));
            // Years count from 1911, so January 2015 becomes 10401. The fixed width makes text
            // order the same as date order.
            std::snprintf(buf, sizeof buf, "%03d%02d", y - 1911, m);
            monthText.emplace_back(buf);
            const int n = lengths[m - 1] + (m == 2 && leap ? 1 : 0);
            for (int d = 1; d <= n; ++d) {
                std::snprintf(buf, sizeof buf, "%03d%02d%02d", y - 1911, m, d);
                roc.emplace_back(buf);
                std::snprintf(buf, sizeof buf, "%03d-%02d-%02d", y - 1911, m, d);
                rocDashed.emplace_back(buf);
                month.push_back(static_cast<int>(monthText.size()) - 1);
            }
        }
    }
    // One closing entry past the last month lets its length be found like the others, as the next
    // start minus its own.
    monthStart.push_back(static_cast<int>(roc.size()));
}

// ---- words --------------------------------------------------------------------

namespace {

using Words = std::vector<std::string>;

const Words kSurnames = {"陳", "林", "黃", "張", "李", "王", "吳", "劉", "蔡", "楊", "許", "鄭", "謝", "郭",
                         "洪", "曾", "邱", "廖", "賴", "周", "徐", "蘇", "葉", "莊", "呂", "江", "何", "蕭",
                         "羅", "高", "簡", "朱", "鍾", "游", "詹", "施", "沈", "余", "趙", "盧", "歐陽"};
const Words kGiven = {"志", "明", "俊", "傑", "建", "宏", "家", "豪", "怡", "君", "淑", "芬", "雅", "婷",
                      "美", "玲", "文", "雄", "欣", "宜", "佳", "慧", "嘉", "偉", "國", "華", "信", "宗",
                      "翰", "承", "恩", "柏", "宇", "冠", "廷", "麗", "珍", "秀", "英", "惠", "如", "哲",
                      "瑋", "心", "怡", "子", "晴", "庭", "安", "琪", "振", "榮", "金", "春", "德", "正"};

struct City {
    const char *name;
    Words districts;
    const char *area;  // telephone area code
};
const std::vector<City> kCities = {
    {"台北市", {"中山區", "大安區", "信義區", "內湖區", "松山區", "萬華區", "士林區", "北投區"}, "02"},
    {"新北市", {"板橋區", "三重區", "中和區", "永和區", "新莊區", "土城區", "五股區", "汐止區"}, "02"},
    {"桃園市", {"桃園區", "中壢區", "龜山區", "八德區", "蘆竹區"}, "03"},
    {"新竹市", {"東區", "北區"}, "03"},
    {"台中市", {"西屯區", "北屯區", "南屯區", "大里區", "太平區"}, "04"},
    {"彰化縣", {"彰化市", "員林市", "和美鎮"}, "04"},
    {"台南市", {"東區", "永康區", "安南區", "仁德區"}, "06"},
    {"高雄市", {"三民區", "苓雅區", "前鎮區", "鳳山區", "左營區"}, "07"},
};
const Words kStreets = {"中山路", "中正路", "民生東路", "民權西路", "復興南路", "忠孝東路", "仁愛路",
                        "信義路", "和平東路", "建國北路", "光復路", "中華路", "文化路", "成功路",
                        "自由路", "博愛路", "南京東路", "長安西路", "承德路", "重慶北路", "五權路",
                        "四維路", "林森北路", "環河南路", "大同路", "永福路", "工業一路", "興南路"};
const Words kSections = {"一段", "二段", "三段", "四段", "五段"};

const Words kCompanyHeads = {"大華", "永豐", "聯成", "正新", "金龍", "宏達", "新光", "台盛", "鴻運", "昇陽",
                             "佳美", "立德", "東元", "世紀", "全興", "國泰", "長春", "信義", "百利", "大同",
                             "三勝", "合發", "裕隆", "天成", "福記", "榮昌", "億豐", "美華", "昌隆", "富強",
                             "振興", "泰山", "光華", "萬泰", "嘉新", "統益", "和成", "明台", "瑞祥", "旭東",
                             "順發", "益新", "德記", "華新", "興農", "聯華", "中美", "亞東", "太平洋", "金門"};
struct Trade {
    const char *full;
    const char *brief;
};
const std::vector<Trade> kCustomerTrades = {
    {"彩色印刷", "彩印"}, {"食品", "食品"},   {"企業", "企業"},   {"實業", "實業"},   {"貿易", "貿易"},
    {"電子", "電子"},     {"化工", "化工"},   {"塑膠", "塑膠"},   {"生物科技", "生技"}, {"文具", "文具"},
    {"製藥", "製藥"},     {"科技", "科技"},   {"國際", "國際"},   {"工業", "工業"},   {"農產", "農產"},
    {"飲料", "飲料"},     {"化粧品", "化粧"}, {"五金", "五金"},   {"茶業", "茶業"},   {"醬園", "醬園"}};
// The two common endings are listed twice, which gives each a chance of 2 in 6 against 1 in 6 for
// the others.
const Words kCompanyTails = {"有限公司", "股份有限公司", "企業社", "商行", "有限公司", "股份有限公司"};

// Vendors refer to these by position, so reordering the list changes the trade of every stored
// kind.
const Words kVendorKinds = {"紙業", "油墨", "刀模", "製版", "燙金", "上光", "印刷", "貼合", "分條", "包裝材料",
                            "膠帶", "化工", "貨運", "電腦排版"};

// Runs parallel to kCategories: entry 5 holds the papers of 06-用紙. Both lists have 16 entries and
// must be changed together.
const std::vector<Words> kPhrases = {
    {"張", "個", "卷", "盒", "本", "組", "式", "包", "捲", "令", "才", "批", "箱", "支", "套", "片"},
    {"亮面上光", "霧面上光", "亮膜", "霧膜", "UV上光", "局部UV", "水性上光", "不上光"},
    {"燙金", "燙銀", "燙紅金", "燙雷射", "燙霧金", "燙銅", "不燙"},
    {"A", "B", "C", "D", "E", "F", "G", "H"},
    {"一號機", "二號機", "三號機", "海德堡", "輪轉機", "六色機", "數位機", "平台機"},
    {"銅版紙", "道林紙", "模造紙", "PP合成紙", "PET透明", "鋁箔紙", "熱感紙", "牛皮紙", "珠光紙", "雷射紙",
     "防水紙", "易碎紙"},
    {"運費", "打樣費", "設計費", "急件費", "包裝費", "版費", "刀模費", "電腦排版費"},
    {"銅版80g", "銅版100g", "銅版120g", "道林70g", "PP白", "PP透明", "PET銀", "合成紙50u", "鋁箔銀"},
    {"燙金", "上光", "模切", "裱褙", "分條", "打孔", "軋型", "覆膜", "印刷", "貼合"},
    {"亮膜覆膜", "霧膜覆膜", "正面燙金", "背面上膠", "分條捲收", "打孔撕線", "局部上光", "模切排廢"},
    {"商標", "貼紙", "吊牌", "標籤", "包裝", "說明書"},
    {"A-01", "A-02", "A-03", "B-01", "B-02", "B-03", "C-01", "C-02", "D-01", "倉庫一", "倉庫二"},
    {"貼紙", "標籤", "吊牌", "封口貼", "價格標", "條碼標籤", "說明貼紙", "防偽標籤", "瓶身標", "警告標示"},
    {"銅版紙", "PP合成紙", "PET", "鋁箔", "熱感紙", "道林紙", "雷射膜", "透明PP"},
    {"單色", "雙色", "三色", "四色", "四色+特色", "五色", "六色", "特別色"},
    {"30x20mm", "40x30mm", "50x30mm", "60x40mm", "70x50mm", "80x60mm", "100x70mm", "直徑30mm", "直徑50mm",
     "A4", "A5", "B5"},
};
const Words kCategories = {"01-單位", "02-上光", "03-燙金", "04-刀模型狀", "05-機台", "06-用紙",
                           "07-其他費用", "08-紙質", "09-加工種類", "10-加工內容", "11-單別", "12-儲位",
                           "13-項目", "14-材質", "15-顏色", "16-規格"};

const Words kLabelItems = {"瓶身標", "封口貼", "價格標", "條碼標籤", "說明貼紙", "防偽標籤", "吊牌",
                           "警告標示", "成分標示", "外箱貼紙", "禮盒貼", "促銷貼紙", "保固貼紙", "產地標"};
const Words kFamilies = {"醬油", "礦泉水", "綠茶", "烏龍茶", "香皂", "洗髮精", "沐浴乳", "牛奶", "果汁",
                         "咖啡", "餅乾", "米果", "麵條", "辣椒醬", "蜂蜜", "維他命", "口罩", "清潔劑",
                         "文具組", "手機殼", "充電器", "茶葉", "月餅", "鳳梨酥", "香腸", "貢丸"};
const Words kPapers = {"銅版紙", "道林紙", "PP合成紙", "PET透明", "鋁箔紙", "熱感紙", "珠光紙", "雷射紙"};
const Words kInks = {"黑", "紅", "藍", "黃", "特黃", "金", "銀", "綠", "橙", "紫", "白", "咖啡"};
const Words kUnits = {"張", "個", "卷", "盒", "組", "包", "捲", "箱"};

// Builds text rather than a number so that leading zeros survive, with one draw for each digit.
std::string digits(Rng &r, int n)
{
    std::string s;
    for (int k = 0; k < n; ++k)
        s += static_cast<char>('0' + r.below(10));
    return s;
}

} // namespace

std::string personName(Rng &r)
{
    std::string n = r.pick(kSurnames) + r.pick(kGiven);
    // About 8 percent of the names have a single given character, the rest two.
    if (!r.chance(0.08))
        n += r.pick(kGiven);
    return n;
}

std::string address(Rng &r)
{
    const City &c = kCities[r.below(static_cast<uint32_t>(kCities.size()))];
    std::string a = std::string(c.name) + r.pick(c.districts) + r.pick(kStreets);
    if (r.chance(0.5))
        a += r.pick(kSections);
    if (r.chance(0.4))
        a += std::to_string(r.range(1, 300)) + "巷";
    if (r.chance(0.2))
        a += std::to_string(r.range(1, 20)) + "弄";
    a += std::to_string(r.range(1, 400)) + "號";
    if (r.chance(0.5))
        a += std::to_string(r.range(2, 15)) + "樓";
    return a;
}

std::string phone(Rng &r)
{
    const City &c = kCities[r.below(static_cast<uint32_t>(kCities.size()))];
    // Area 02 has eight-digit numbers, the others seven, so the pattern is 02-dddd-dddd or
    // 04-ddd-dddd. The first digit is drawn from 2 to 8, the rest freely.
    const bool eight = c.area[1] == '2';
    return std::string(c.area) + "-" + std::to_string(r.range(2, 8)) + digits(r, eight ? 3 : 2) + "-" + digits(r, 4);
}

std::string mobile(Rng &r) { return "09" + digits(r, 2) + "-" + digits(r, 3) + "-" + digits(r, 3); }

std::string taxId(Rng &r) { return std::to_string(r.range(1, 9)) + digits(r, 7); }

std::string nationalId(Rng &r)
{
    // Letter code 10..35 for A..Z in the order the check digit uses.
    static const char *letters = "ABCDEFGHJKLMNPQRSTUVXYWZIO";
    const int li = static_cast<int>(r.below(26));
    const int code = 10 + li;
    std::string body = std::to_string(r.range(1, 2)) + digits(r, 7);
    // The tens of the letter code weigh 1, the units 9, and the eight digits 8 down to 1. For A
    // (10) and 12345678 that is 1 + 0 + 120 = 121, so the check digit is 9.
    int sum = code / 10 + (code % 10) * 9;
    for (int k = 0; k < 8; ++k)
        sum += (body[k] - '0') * (8 - k);
    // The outer remainder turns 10 into 0 when the sum already ends in 0.
    const int check = (10 - sum % 10) % 10;
    return std::string(1, letters[li]) + body + static_cast<char>('0' + check);
}

std::string email(Rng &r, std::string_view hint)
{
    static const Words domains = {"gmail.com", "yahoo.com.tw", "hinet.net", "ms1.hinet.net", "outlook.com"};
    std::string local(hint);
    // Only A to Z are lowered; other bytes, such as those of Chinese characters, pass through
    // unchanged.
    for (char &ch : local)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return local + "." + digits(r, 3) + "@" + r.pick(domains);
}

// Full and brief name share the same head and trade, so 生物科技 in the full name appears as 生技 in the
// brief one. Repeated draws can give the same company again.
CompanyName customerCompany(Rng &r)
{
    const std::string head = r.pick(kCompanyHeads);
    const Trade &t = kCustomerTrades[r.below(static_cast<uint32_t>(kCustomerTrades.size()))];
    return {head + t.full + r.pick(kCompanyTails), head + t.brief};
}

// kind is used as an index without a check, so it must be a valid position in vendorKinds().
CompanyName vendorCompany(Rng &r, int kind)
{
    const std::string head = r.pick(kCompanyHeads);
    const std::string &k = kVendorKinds[static_cast<size_t>(kind)];
    return {head + k + r.pick(kCompanyTails), head + k};
}

const std::vector<std::string> &vendorKinds() { return kVendorKinds; }
const std::vector<std::string> &phraseCategories() { return kCategories; }
// category counts from 0, one less than the number in the category's text, and is not checked. The
// reference stays valid for the whole run.
const std::vector<std::string> &phraseTexts(int category) { return kPhrases[static_cast<size_t>(category)]; }
const std::vector<std::string> &labelItems() { return kLabelItems; }
const std::vector<std::string> &productFamilies() { return kFamilies; }
const std::vector<std::string> &papers() { return kPapers; }
const std::vector<std::string> &inks() { return kInks; }
const std::vector<std::string> &units() { return kUnits; }

// Pads but never cuts: pad(7, 3) is 007, while pad(12345, 3) stays 12345. A minus sign counts as a
// character and ends up behind the zeros.
std::string pad(int64_t value, int width)
{
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    return s;
}

// The fixed four decimals ensure there is a point, so stripping zeros cannot eat into the whole
// part: 100.0000 becomes 100 and 12.5000 becomes 12.5. A tiny negative such as -0.00001 would be
// left as -0 and is turned into 0.
std::string numberText(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", value);
    std::string s = buf;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    if (s == "-0")
        s = "0";
    return s;
}

// Halves go away from zero, but on the binary value: 1.005 * 100 is slightly below 100.5, so two
// decimals give 1, not 1.01.
double roundTo(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}

double round2(double v) { return roundTo(v, 2); }

} // namespace bench::gen
