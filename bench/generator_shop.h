#pragma once
// What the parts of the generator share while one shop is written: the open
// database, the volumes for the scale, and the rows that later tables point
// at (codes, dates, amounts), kept in memory so every foreign code names a
// row that exists.

#include "bench/generator_support.h"

#include <string>
#include <vector>

namespace bench::gen {

struct Customer {
    std::string code, brief, full, taxId, phone, fax, contact, shipAddress;
    int salesman = 0;  // employee index
    int closingDay = 25;
    double taxRate = 5;  // percent, as the customer master keeps it
    std::vector<int> products;
    std::vector<int> orders;  // work-order indices, by date
    std::vector<int> quotes;  // quotation indices, by date
};

struct Vendor {
    std::string code, brief, full, phone, fax, contact;
    int kind = 0;  // index into vendorKinds()
    std::vector<int> materials;
};

struct Employee {
    std::string code, name;
};

struct Product {
    std::string code, name, unit, size, shape;
    int customer = 0;
    int die = -1;
    int colours = 1;
    double price = 0, cost = 0;
    double stock = 0;
    double free = 0;  // made for stock, not for an order
};

struct Die {
    std::string number, shape, size1, size2;
    int across = 1, around = 1;
};

struct Material {
    std::string number, code, name, grade, unit;
    int vendor = 0;
    double cost = 0;
    double received = 0, issued = 0;
};

struct Quote {
    std::string number;
    int customer = 0, day = 0;
    bool won = false;
};

struct WorkOrder {
    std::string number;
    int product = 0, day = 0;
    double qty = 0, price = 0;
    double delivered = 0;
    int firstDelivery = -1, lastDelivery = -1;
};

// A few monthly or daily serials handed out in date order: yyyMM + 4
// digits, or yyyMMdd + 3 digits.
class Numbers {
public:
    Numbers(const Calendar &cal, bool daily, int width);
    std::string issue(int day);

private:
    const Calendar &m_cal;
    bool m_daily;
    int m_width;
    std::vector<int> m_next;
};

struct Shop {
    sqlite3 *db = nullptr;
    double scale = 1;
    uint64_t seed = 0;
    Calendar cal;

    std::vector<Employee> employees;
    std::vector<Customer> customers;
    std::vector<Vendor> vendors;
    std::vector<Product> products;
    std::vector<Die> dies;
    std::vector<Material> materials;
    std::vector<Quote> quotes;
    std::vector<WorkOrder> orders;
    std::vector<std::string> banks;     // bank names, as the write-offs keep them
    std::vector<std::string> expenseSubjects, incomeSubjects;
    std::vector<int> processVendors, materialVendors, dieVendors, printVendors;
    std::vector<std::string> someDeliveries, someInvoices, somePurchases, someReceipts, someIssues;
    std::string lastPeriod;
    std::vector<std::string> lastPeriodStarts;

    // Rows for `full` at scale 1, never fewer than `least`.
    int volume(double full, int least) const;
    Rng rng(uint64_t stream) const { return Rng(seed, stream); }
    // `count` days between first and last inclusive, ascending.
    std::vector<int> sortedDays(Rng &r, int count, int first, int last) const;
    int lastDay() const { return cal.days() - 1; }
    int clampDay(int day) const { return day < 0 ? 0 : (day > lastDay() ? lastDay() : day); }
    // yyyMM of month index m, also past the ten years.
    std::string monthText(int m) const;
    const Employee &employee(Rng &r) const { return employees[r.below(static_cast<uint32_t>(employees.size()))]; }
};

// Write-offs now and then paid by a round sum over what they apply, the
// rest left on them unapplied for a later month: which of `count` (in date
// order) were, about `share` of them and the newest at least, so a small
// shop's year has one too; and the sum paid for `applied`.
std::vector<bool> roundSumsPaid(Rng r, size_t count, double share);
double roundSumOver(double applied);

void writeMasters(Shop &s);
void writeProductsAndDies(Shop &s);  // after the documents: stock and prices
void writeQuotations(Shop &s);
void writeWorkOrdersAndDeliveries(Shop &s);
void writePurchasingAndMaterials(Shop &s);
void writeAccounts(Shop &s);
void writeSmallTables(Shop &s);

} // namespace bench::gen
