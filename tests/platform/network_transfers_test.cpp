// Workers of web requests against a listening socket on 127.0.0.1 that never answers:
// a silent server fails the request after its stall time, and cancelling ends the worker
// with none of its events left to drain.
#include "platform/network_transfers.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace vexa {
namespace {

// A socket that takes connections into its backlog and never reads them.
class SilentServer {
public:
    SilentServer() {
        socket_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(socket_, 4) != 0 ||
            getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() {
        if (socket_ >= 0) close(socket_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }
    int port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

TEST(NetworkTransfers, ASilentServerFailsTheRequestAfterItsStallTime) {
    SilentServer server;
    ASSERT_NE(server.port(), 0);
    NetworkTransfers transfers;
    NetworkRequest request;
    request.url = server.url();
    request.connectTimeoutMs = 100;
    request.stallTimeoutMs = 100;
    const uint32_t id = transfers.start(request);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(transfers.waitForEvent(60000));
    const std::vector<NetworkEvent> events = transfers.drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, id);
    EXPECT_EQ(events[0].kind, NetworkEventKind::failed);
}

TEST(NetworkTransfers, CancellingEndsTheWorkerAndDropsItsEvents) {
    SilentServer server;
    ASSERT_NE(server.port(), 0);
    NetworkTransfers transfers;
    NetworkRequest request;
    request.url = server.url();
    request.connectTimeoutMs = 600000;
    request.stallTimeoutMs = 600000;
    const uint32_t first = transfers.start(request);
    const uint32_t second = transfers.start(request);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, first);
    EXPECT_FALSE(transfers.waitForEvent(100));
    transfers.cancel(first);
    // The set ends with the other still waiting: its worker is stopped and joined.
    transfers.cancelAll();
    EXPECT_TRUE(transfers.drain().empty());
}

}  // namespace
}  // namespace vexa
