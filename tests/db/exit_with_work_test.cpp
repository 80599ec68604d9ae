// A connection still held when the application object goes (as by work that will never resume)
// has its worker finish the jobs posted to it then, before the process's static objects that
// those jobs use are destroyed.
#include "core/db/database_connection.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

int main(int argc, char** argv)
{
    constexpr int kJobs = 3;
    std::atomic<int> finished { 0 };
    std::unique_ptr<bervasto::DatabaseConnection> connection;
    {
        QCoreApplication app(argc, argv);
        connection = std::make_unique<bervasto::DatabaseConnection>(
            bervasto::DatabaseConnection::Thread::worker, bervasto::ConnectionOptions {});
        for (int i = 0; i < kJobs; ++i) {
            // Slow jobs, so that they are still queued when the application object goes.
            connection->post([&finished] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                ++finished;
            });
        }
    }
    const int done = finished;
    connection.reset();
    if (done != kJobs) {
        std::fprintf(stderr, "the worker had finished %d of %d jobs when the application object went\n", done, kJobs);
        return 1;
    }
    return 0;
}
