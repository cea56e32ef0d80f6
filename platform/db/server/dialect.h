#pragma once
// The program's SQL as the server reads it: its dialect (dialect.h says
// what a dialect answers).

namespace db {

class Dialect;

const Dialect &serverDialect();

} // namespace db
