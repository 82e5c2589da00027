// The RTSP source without a camera: the credentials in the address, the
// newest-picture slot, and the ends a stream reports (a refusal of the
// credentials by an RTSP server that answers 401, a port nobody listens
// on, a failed address lookup) or does not report (a stop, which must end
// a worker stuck in a connection that never answers).
#include "preview/rtsp_source.h"
#include "preview/rtsp_url.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace preview;

namespace {

// Records what the worker tells.
class Observer : public PreviewObserver {
public:
    void OnPictureReady() override {}
    void OnEnded(StreamEnd end) override {
        std::lock_guard lock(m_mutex);
        m_end = end;
        m_ended = true;
        m_changed.notify_all();
    }
    StreamEnd WaitEnd() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ended; });
        return m_end;
    }
    bool Ended() {
        std::lock_guard lock(m_mutex);
        return m_ended;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    StreamEnd m_end = StreamEnd::Closed;
    bool m_ended = false;
};

// A loopback TCP server: answer(request) is written back for every
// request read (nothing when it gives an empty text).
class LoopbackServer {
public:
    explicit LoopbackServer(std::function<std::string(const std::string&)> answer)
        : m_answer(std::move(answer)) {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        listen(m_listener, 4);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        m_thread.join();
    }
    std::string Url(const std::string& path) const {
        return "rtsp://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    void Serve() {
        for (;;) {
            const int client = accept(m_listener, nullptr, nullptr);
            if (client < 0) {
                return;
            }
            char buffer[4096];
            ssize_t got = 0;
            while ((got = recv(client, buffer, sizeof buffer, 0)) > 0) {
                const std::string reply = m_answer(std::string(buffer, static_cast<std::size_t>(got)));
                if (!reply.empty()) {
                    send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
                }
            }
            close(client);
        }
    }

    std::function<std::string(const std::string&)> m_answer;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
};

std::string CSeqOf(const std::string& request) {
    const std::size_t at = request.find("CSeq: ");
    return at == std::string::npos ? "0" : request.substr(at + 6, request.find('\r', at) - at - 6);
}

AddressFinder Fixed(std::string url) {
    return [url](const std::function<bool()>&) {
        StreamAddress address;
        address.url = url;
        return address;
    };
}

} // namespace

TEST(RtspUrl, CredentialsArePercentEncodedIntoTheUserInformation) {
    EXPECT_EQ(WithCredentials("rtsp://10.0.1.5:554/Streaming/101", "ad min", "p@ss:w/rd%#é"),
              "rtsp://ad%20min:p%40ss%3Aw%2Frd%25%23%C3%A9@10.0.1.5:554/Streaming/101");
    // Credentials the device put in the address are replaced, an '@' in the
    // path is no user information, the path and query stay as they were.
    EXPECT_EQ(WithCredentials("rtsp://old:x@10.0.1.5/a@b?c=1", "admin", "Ab1-._~"),
              "rtsp://admin:Ab1-._~@10.0.1.5/a@b?c=1");
    EXPECT_EQ(WithCredentials("rtsp://old@[fe80::1]:554/", "", "ignored"), "rtsp://[fe80::1]:554/");
    EXPECT_EQ(WithCredentials("not an address", "u", "p"), "not an address");
}

TEST(FrameSlot, OnlyTheNewestPictureWaitsAndTheReaderIsToldOnce) {
    FrameSlot slot;
    VideoFrame first;
    first.number = 1;
    first.pixels.assign(16, 1);
    EXPECT_TRUE(slot.Put(first)); // tell the reader
    VideoFrame second;
    second.number = 2;
    EXPECT_FALSE(slot.Put(second));       // already told
    EXPECT_EQ(second.pixels.size(), 16u); // the replaced picture's buffer comes back
    EXPECT_EQ(slot.Replaced(), 1u);
    const std::optional<VideoFrame> taken = slot.Take();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->number, 2u);
    EXPECT_FALSE(slot.Take());
    VideoFrame third;
    third.number = 3;
    EXPECT_TRUE(slot.Put(third)); // empty again: told again
}

TEST(RtspSource, EndsAsTheServerOrTheAddressLookupSays) {
    // An RTSP server that refuses every request, as a device refuses a
    // wrong password (the digest answer included).
    LoopbackServer refusing([](const std::string& request) {
        return "RTSP/1.0 401 Unauthorized\r\nCSeq: " + CSeqOf(request) +
               "\r\nWWW-Authenticate: Digest realm=\"cam\", nonce=\"0a4f113b\"\r\nContent-Length: 0\r\n\r\n";
    });
    Observer refused;
    RtspSource source(Fixed(WithCredentials(refusing.Url("/main"), "admin", "wrong")));
    source.Start(refused);
    EXPECT_EQ(refused.WaitEnd(), StreamEnd::WrongPassword);
    EXPECT_STREQ(StreamEndKey(StreamEnd::WrongPassword), "info.Preview_auth_fail");

    // A port nobody listens on (the server above, gone).
    std::string closedUrl;
    {
        LoopbackServer gone([](const std::string&) { return std::string(); });
        closedUrl = gone.Url("/main");
    }
    Observer unreachable;
    RtspSource nobody(Fixed(closedUrl));
    nobody.Start(unreachable);
    EXPECT_EQ(unreachable.WaitEnd(), StreamEnd::Unreachable);

    Observer noAddress;
    RtspSource lookupFailed([](const std::function<bool()>&) {
        StreamAddress address;
        address.failure = StreamEnd::NoStream;
        return address;
    });
    lookupFailed.Start(noAddress);
    EXPECT_EQ(noAddress.WaitEnd(), StreamEnd::NoStream);
}

TEST(RtspSource, StopEndsAWorkerWaitingOnASilentServerWithoutTellingAnything) {
    std::mutex mutex;
    std::condition_variable asked;
    bool requestSeen = false;
    LoopbackServer silent([&](const std::string&) {
        std::lock_guard lock(mutex);
        requestSeen = true;
        asked.notify_all();
        return std::string();
    });
    Observer observer;
    {
        RtspOptions patient;
        patient.connectTimeoutMs = 600000; // only the stop can end the wait
        RtspSource source(Fixed(silent.Url("/main")), patient);
        source.Start(observer);
        std::unique_lock lock(mutex);
        asked.wait(lock, [&] { return requestSeen; });
        lock.unlock();
        source.Stop();
    } // joins the worker: the test hangs here if the stop did not reach it
    EXPECT_FALSE(observer.Ended());
}
