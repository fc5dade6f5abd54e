/*
 * Keeps a table from client number to UDP address and sends returns and notices there as
 * length-prefixed segments. OnDatagram fills the table from the loop, while Push, Notice and
 * SendRaw read it under mu_. Push runs with the book's lock held and then takes mu_, so code
 * holding mu_ must not wait for the book's lock.
 */
#include "sim/deltrex/returns_server.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "sim/gbk.h"

namespace sim::deltrex {

std::string ReturnSegment(char type, const std::string& record_gbk) {
  const std::string payload = record_gbk + "&";
  char len[8];
  // Padded with blanks, unlike PriceSegment's zeros: a 42-byte payload, its '&' included, gives "
  // 42".
  std::snprintf(len, sizeof len, "%5zu", payload.size() % 100000);
  return std::string(1, type) + len + payload;
}

ReturnsServer::ReturnsServer(Book& book, EventLog& log) : book_(book), log_(log) {}

ReturnsServer::~ReturnsServer() { Stop(); }

bool ReturnsServer::Start(uint16_t port) {
  if (!socket_.Bind(port)) return false;
  loop_.Start(socket_, [this](const Datagram& d) { OnDatagram(d); });
  return true;
}

void ReturnsServer::Stop() {
  loop_.Stop();
  socket_.Close();
}

void ReturnsServer::OnDatagram(const Datagram& d) {
  const std::string& t = d.data;
  const size_t bar = t.find('|');
  // A bar at position 1 means an empty client number.
  if (t.size() < 3 || t[0] != 0x02 || bar == std::string::npos || bar == 1) {
    log_.Add("returns: dropped a datagram from " + AddressText(d.from));
    return;
  }
  const std::string number = t.substr(1, bar - 1);
  if (number.find_first_not_of("0123456789") != std::string::npos) return;
  const int client = std::atoi(number.c_str());
  const std::string word = t.substr(bar + 1);
  std::lock_guard lock(mu_);
  if (word == "LoginIn" || word == "KeepConnect") {
    // KeepConnect registers as well as LoginIn does, so a client that was forgotten or writes from
    // a new port gets its returns there from now on.
    clients_[client] = d.from;
    if (word == "KeepConnect") ++keep_alives_;
    log_.Add("returns: " + word + " " + number + " from " + AddressText(d.from));
  } else if (word == "LogOut") {
    clients_.erase(client);
    log_.Add("returns: LogOut " + number);
  }
}

void ReturnsServer::SendTo(const sockaddr_in& to, const std::string& gbk) {
  socket_.SendTo(to, gbk);
  // Push alone sends through this helper, so notices and SendRaw texts are not doubled.
  if (duplicate_) socket_.SendTo(to, gbk);
}

void ReturnsServer::Push(const ReturnEvent& e) {
  const bool newer = book_.Newer();
  const std::string segment = ReturnSegment(newer ? '3' : '1', ToGbk(newer ? e.newer : e.older));
  std::lock_guard lock(mu_);
  auto it = clients_.find(e.client);
  // A return for an unregistered client is dropped, not kept for a later login.
  if (it == clients_.end()) return;
  SendTo(it->second, segment);
}

void ReturnsServer::Notice(const std::string& text) {
  const std::string segment = ReturnSegment('8', ToGbk(text + "|"));
  std::lock_guard lock(mu_);
  for (const auto& [client, to] : clients_) socket_.SendTo(to, segment);
}

bool ReturnsServer::SendRaw(int client, const std::string& bytes) {
  std::lock_guard lock(mu_);
  auto it = clients_.find(client);
  return it != clients_.end() && socket_.SendTo(it->second, bytes);
}

void ReturnsServer::SetDuplicate(bool on) {
  std::lock_guard lock(mu_);
  duplicate_ = on;
}

bool ReturnsServer::Registered(int client) const {
  std::lock_guard lock(mu_);
  return clients_.count(client) > 0;
}

int ReturnsServer::KeepAlives() const {
  std::lock_guard lock(mu_);
  return keep_alives_;
}

bool ReturnsServer::WaitRegistered(int client, int timeout_ms) const {
  // The count adds up the sleeps alone, so the real wait can run a little over; the last check
  // also serves a time-out of 0.
  for (int waited = 0; waited < timeout_ms; waited += 10) {
    if (Registered(client)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return Registered(client);
}

}  // namespace sim::deltrex
