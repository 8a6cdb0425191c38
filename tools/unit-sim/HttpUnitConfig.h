#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <QStringList>

// What the simulated unit does with one request that it has judged a good block, a repeat
// or a query (no body), as scripted; a bad one always gets 400, and so does a query that
// no script answers.
struct HttpAction {
    unsigned status = 200;
    int hang = 0;         // the first `hang` matching requests get no answer until the client goes
    bool close = false;   // close without an answer
    int slowMs = 0;       // pause before each byte of the answer
    bool garbage = false; // a status line that is no HTTP
    bool garbled = false; // a status line that is HTTP only at a guess ("HTTP/x.x 200 OK")
    bool cutHead = false; // the status line alone, then close before the head has ended
    bool endless = false; // status 200 and a body that never ends
    std::size_t body = 0; // body bytes in the answer
    bool cut = false;     // announce the body, send half of it, close
    int delayMs = 0;      // pause before the answer
    // 0: HTTP/1.0 and close after the answer. 10 or 11: answer in HTTP/1.0 with
    // "Connection: keep-alive" or in HTTP/1.1, and keep the connection open until the
    // client closes it.
    int keepAlive = 0;
};

// The HTTP side of the simulated unit.
struct HttpUnitConfig {
    std::uint16_t port = 80;
    std::map<int, HttpAction> blocks;       // by block number
    std::optional<HttpAction> everyRequest; // "*": any block without an entry of its own
    std::optional<HttpAction> query;        // "query": a request that carries no body
};

// Takes the HTTP side's options out of `args`; what is left belongs to the other sides.
// False, with `error` set, on a bad option.
//   --http-port N                 listen on port N instead of 80
//   --http-script KEY:ACTION,...  KEY is a block number 0..31, "*" or "query"; ACTION is one of
//       status=N hang=N close slow=MS garbage garbled cut-head endless body=N cut
//       delay=MS keep-alive=1.0|1.1
bool TakeHttpOptions(QStringList& args, HttpUnitConfig& config, std::string& error);
