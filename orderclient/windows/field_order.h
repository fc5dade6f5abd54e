// The order in which the ticket's input fields stand from left to right, which is also their tab
// order and the numbering of ActiveDownIndex: a list of field names (the fields' captions) kept in
// DownOrderList.dat, one name a line in GBK with CR LF; DefDownOrderList.dat holds the default
// order the program ships.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvord {

inline constexpr char kFieldOrderFile[] = "DownOrderList.dat";
inline constexpr char kDefaultFieldOrderFile[] = "DefDownOrderList.dat";

// The fields in the order the ticket declares them.
const std::vector<std::string>& TicketFormFieldNames();
// Names of the file that name a field, first mention only, then the fields it does not name in
// the form's order.
std::vector<std::string> BindFieldNames(const std::vector<std::string>& loaded, const std::vector<std::string>& form);
// nullopt when the file is missing; blank lines are skipped.
std::optional<std::vector<std::string>> LoadFieldOrder(const std::string& file);
// Replaces the file as a whole; false when it could not be written.
bool SaveFieldOrder(const std::vector<std::string>& names, const std::string& file);
// Moves the item at index one place up or down; false when it cannot move.
bool MoveFieldName(std::vector<std::string>& names, int index, bool up);

}  // namespace corvord
