/*
 * Runs the ip tool as a subprocess and turns its exit status into a bool; the neighbour entries
 * and veth links are built on that. Changes of several lines go through a temporary batch file, so
 * one process makes them all. The scoped types make their changes in the constructor, keep whether
 * that worked, and undo them in the destructor, where the result is ignored.
 */
#include "support/IpCommand.h"

#include "support/Subprocess.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <utility>

#include <gtest/gtest.h>

namespace zeltest {
namespace {

// What a process that has ended wrote, line by line.
std::vector<std::string> Output(Subprocess& process) {
    // The loop drops what ReadLine returns, because Lines() hands back the whole output; it ends
    // once a second brings no further line.
    while (process.ReadLine(std::chrono::seconds(1))) {
    }
    return process.Lines();
}

bool Succeeds(const std::vector<std::string>& command) {
    Subprocess process(command);
    const auto status = process.Wait(std::chrono::seconds(20));
    // No status within the 20 seconds counts as a failure, just like a nonzero one.
    if (!status || *status != 0) {
        for (const std::string& line : Output(process)) {
            std::fprintf(stderr, "%s: %s\n", command.front().c_str(), line.c_str());
        }
        return false;
    }
    return true;
}

} // namespace

bool Ip(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"ip"};
    command.insert(command.end(), args.begin(), args.end());
    return Succeeds(command);
}

// mkstemp fills in the XXXXXX within the string itself, so afterwards `path` names the file it
// created, and the stream can open it by that name.
bool IpBatch(const std::vector<std::string>& lines) {
    std::string path = ::testing::TempDir() + "ip-batch-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    {
        // The inner scope closes the stream, which flushes the lines to the file before ip reads
        // it.
        std::ofstream file(path);
        for (const std::string& line : lines) {
            file << line << '\n';
        }
    }
    const bool ok = Succeeds({"ip", "-batch", path});
    std::remove(path.c_str());
    return ok;
}

std::string HardwareAddress(UnitHost host) {
    std::vector<std::string> command = OnHost(host);
    command.insert(command.end(), {"ip", "-o", "link", "show", "eth0"});
    Subprocess ip(command);
    // Only a missing status ends the call here; a nonzero one goes on to the parse, which returns
    // an empty string when it finds no link/ether.
    if (!ip.Wait(std::chrono::seconds(5))) {
        return {};
    }
    for (const std::string& line : Output(ip)) {
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            // The second read overwrites `word`: from "link/ether aa:bb:cc:dd:ee:ff brd ..." it
            // returns the address, not the label.
            if (word == "link/ether" && words >> word) {
                return word;
            }
        }
    }
    return {};
}

StaticNeighbours::StaticNeighbours(std::vector<std::string> entries)
    : m_entries(std::move(entries)) {
    std::vector<std::string> lines;
    lines.reserve(m_entries.size());
    for (const std::string& entry : m_entries) {
        // An entry the address already has is overwritten by "replace", where "add" would fail.
        lines.push_back("neigh replace " + entry);
    }
    m_added = IpBatch(lines);
}

StaticNeighbours::~StaticNeighbours() {
    std::vector<std::string> lines;
    lines.reserve(m_entries.size());
    for (const std::string& entry : m_entries) {
        // "ADDRESS ... dev DEV": the address and the device name the entry.
        std::string line = "neigh del ";
        line += entry.substr(0, entry.find(' '));
        line += " dev ";
        line += entry.substr(entry.rfind(' ') + 1);
        lines.push_back(std::move(line));
    }
    (void)IpBatch(lines);
}

VethLink::VethLink(std::string name, const std::string& address) : m_name(std::move(name)) {
    // The link has to exist before the lines that name it. Both ends are set up, since a veth end
    // has a carrier only while its peer is up too.
    m_made = IpBatch({"link add " + m_name + " type veth peer name " + m_name + "p",
                      "addr add " + address + " dev " + m_name, "link set " + m_name + "p up",
                      "link set " + m_name + " up"});
}

VethLink::~VethLink() {
    // Deleting one end of a veth pair removes the other with it.
    if (m_made) {
        (void)Ip({"link", "del", m_name});
    }
}

VethLinks::VethLinks(const std::string& prefix, int count) {
    std::vector<std::string> lines;
    const std::string group = " group " + std::to_string(kGroup);
    for (int i = 0; i < count; ++i) {
        const std::string name = prefix + std::to_string(i);
        std::string add = "link add " + name;
        add += group;
        add += " type veth peer name ";
        add += name;
        add += "p";
        add += group;
        lines.push_back(add);
        lines.push_back("addr add 10." + std::to_string(100 + i / 250) + "." +
                        std::to_string(i % 250) + ".1/24 dev " + name);
        lines.push_back("link set " + name + "p up");
        lines.push_back("link set " + name + " up");
    }
    m_made = IpBatch(lines);
}

VethLinks::~VethLinks() {
    // All at once: one by one, each link's removal waits for the kernel, some 40 ms.
    if (m_made) {
        (void)Ip({"link", "delete", "group", std::to_string(kGroup)});
    }
}

} // namespace zeltest
