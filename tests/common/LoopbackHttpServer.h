#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests: canned answers per path, and the bad servers the
// game must survive (one that never answers, one that trickles, one that cuts its answer short).
//
//   testing_support::LoopbackHttpServer server;                       // a free port, serving at once
//   server.Route("/config", {.body = R"({"ad_opts":"full_on=1"})", .contentType = "application/json"});
//   server.Route("/silent", {.kind = LoopbackHttpServer::Kind::NeverAnswer});
//   std::string url = server.Url("/config");                          // "http://127.0.0.1:PORT/config"
//   ... server.Requests() lists what arrived (method, path with query, headers, body).
//
// Unrouted paths answer 404. Every connection gets one answer and is closed. The destructor stops
// every loop within about 100 ms, also connections held open by NeverAnswer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class LoopbackHttpServer {
public:
    enum class Kind {
        Respond,      // the whole answer at once
        NeverAnswer,  // reads the request, then holds the connection open and says nothing
        Slow,         // headers at once, then the body chunkBytes at a time, chunkDelayMs apart
        Truncate,     // announces the whole body's length, sends only its first half, closes
        Close,        // closes the connection without a byte
    };
    struct Reply {
        Kind kind = Kind::Respond;
        int status = 200;
        std::string body;
        std::string contentType = "text/plain";
        std::vector<std::string> headers;  // extra "Name: value" lines
        int chunkDelayMs = 50;
        size_t chunkBytes = 1;
    };
    struct Received {
        std::string method, target, headers, body;  // target: the path with its query
        std::string Path() const { return target.substr(0, target.find('?')); }
    };

    LoopbackHttpServer() {
        listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 16) != 0) {
            close(listenFd_);
            listenFd_ = -1;
            return;
        }
        socklen_t len = sizeof addr;
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        acceptThread_ = std::thread([this] { AcceptLoop(); });
    }
    ~LoopbackHttpServer() {
        stop_ = true;
        if (acceptThread_.joinable()) acceptThread_.join();
        std::vector<std::thread> conns;
        {
            std::lock_guard lock(mutex_);
            conns.swap(connections_);
        }
        for (auto& t : conns) t.join();
        if (listenFd_ >= 0) close(listenFd_);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool Listening() const { return port_ > 0; }
    int Port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void Route(const std::string& path, Reply reply) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(reply);
    }
    std::vector<Received> Requests() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    size_t RequestCount(const std::string& path) const {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (auto& r : received_) n += r.Path() == path;
        return n;
    }

private:
    void AcceptLoop() {
        while (!stop_) {
            pollfd p{listenFd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            int fd = accept(listenFd_, nullptr, nullptr);
            if (fd < 0) continue;
            std::lock_guard lock(mutex_);
            connections_.emplace_back([this, fd] { Serve(fd); });
        }
    }

    // Waits for the socket to be readable, checking the stop flag every 50 ms.
    bool WaitReadable(int fd) {
        for (int i = 0; i < 100 && !stop_; ++i) {  // at most 5 s per read
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) return true;
        }
        return false;
    }

    bool ReadRequest(int fd, Received& out) {
        std::string data;
        char buf[4096];
        size_t headerEnd = std::string::npos;
        while (headerEnd == std::string::npos) {
            if (data.size() > (1u << 20) || !WaitReadable(fd)) return false;
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            data.append(buf, size_t(n));
            headerEnd = data.find("\r\n\r\n");
        }
        std::string head = data.substr(0, headerEnd);
        size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1), eol = head.find("\r\n");
        if (sp1 == std::string::npos || sp2 == std::string::npos) return false;
        out.method = head.substr(0, sp1);
        out.target = head.substr(sp1 + 1, sp2 - sp1 - 1);
        out.headers = eol == std::string::npos ? "" : head.substr(eol + 2);
        size_t length = 0;
        std::string lower = out.headers;
        for (auto& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (size_t cl = lower.find("content-length:"); cl != std::string::npos)
            length = std::stoul(lower.substr(cl + 15));
        out.body = data.substr(headerEnd + 4);
        while (out.body.size() < length) {
            if (out.body.size() > (1u << 20) || !WaitReadable(fd)) return false;
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            out.body.append(buf, size_t(n));
        }
        return true;
    }

    static void SendAll(int fd, const std::string& s) {
        size_t sent = 0;
        while (sent < s.size()) {
            ssize_t n = send(fd, s.data() + sent, s.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += size_t(n);
        }
    }

    void Serve(int fd) {
        Received req;
        if (!ReadRequest(fd, req)) {
            close(fd);
            return;
        }
        Reply reply;
        bool routed = false;
        {
            std::lock_guard lock(mutex_);
            received_.push_back(req);
            if (auto it = routes_.find(req.Path()); it != routes_.end()) {
                reply = it->second;
                routed = true;
            }
        }
        if (!routed) reply = Reply{.status = 404, .body = "not found"};
        auto head = [&](size_t length) {
            std::string h = "HTTP/1.1 " + std::to_string(reply.status) + " " + (reply.status < 400 ? "OK" : "Error") +
                            "\r\nContent-Type: " + reply.contentType + "\r\nContent-Length: " + std::to_string(length) +
                            "\r\nConnection: close\r\n";
            for (auto& line : reply.headers) h += line + "\r\n";
            return h + "\r\n";
        };
        switch (reply.kind) {
            case Kind::Respond: SendAll(fd, head(reply.body.size()) + reply.body); break;
            case Kind::NeverAnswer:
                while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                break;
            case Kind::Slow: {
                SendAll(fd, head(reply.body.size()));
                size_t step = reply.chunkBytes ? reply.chunkBytes : 1;
                for (size_t i = 0; i < reply.body.size() && !stop_; i += step) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(reply.chunkDelayMs));
                    SendAll(fd, reply.body.substr(i, step));
                }
                break;
            }
            case Kind::Truncate: SendAll(fd, head(reply.body.size()) + reply.body.substr(0, reply.body.size() / 2)); break;
            case Kind::Close: break;
        }
        shutdown(fd, SHUT_RDWR);
        close(fd);
    }

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::map<std::string, Reply> routes_;
    std::vector<Received> received_;
};

}  // namespace testing_support
