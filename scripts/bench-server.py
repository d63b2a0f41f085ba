#!/usr/bin/env python3
"""Measures zembra-server on loopback with SQLite: verified runs per CPU-second (the server and
its verifier processes together, one verifier), and the latency of a post under 64 concurrent
clients. Bounded: a fixed number of posts and a time limit. Usage:
    python3 scripts/bench-server.py --build build [--workers N]"""
import argparse
import concurrent.futures
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
import server_tests  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """CPU time of a process and every live descendant."""
    total = 0.0
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    total += (int(fields[11]) + int(fields[12])) / TICK
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/children" % (pid, task)) as f:
            for child in f.read().split():
                total += cpu_seconds(int(child))
    return total


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--workers", type=int, default=8)
    parser.add_argument("--clients", type=int, default=64)
    parser.add_argument("--posts", type=int, default=4, help="posts per client")
    args = parser.parse_args()
    os.environ.setdefault("ZEMBRA_ASSETS", os.path.join(os.getcwd(), "assets"))
    with tempfile.TemporaryDirectory() as work:
        server_tests.ARGS = argparse.Namespace(build=args.build, work=work)
        server_tests.record_replays()
        run = server_tests.REPLAYS[-1]
        frames = sum(1 for l in run["replay"].splitlines() if l.startswith("dt"))
        print("replay: %.1f m walked, %d bytes" % (run["distance"], len(run["replay"])))

        # Throughput: one verifier, posts one after another.
        server = server_tests.Server("sqlite:%s/bench-cpu.db" % work, "--workers", "1",
                                     "--post-limit", "1000000")
        _, token = server.player("cpu")
        count = 40
        before = cpu_seconds(server.process.pid)
        for _ in range(count):
            status, body = server.request("POST", "/v1/runs", run, token=token)
            assert status == 201, body
        used = cpu_seconds(server.process.pid) - before
        server.stop()
        print("verified runs per CPU-second: %.1f (%d runs in %.2f CPU s, server and verifier)"
              % (count / used, count, used))

        # Latency: 64 clients at once, each posting its runs in turn.
        server = server_tests.Server("sqlite:%s/bench-latency.db" % work, "--workers",
                                     str(args.workers), "--post-limit", "1000000",
                                     "--queue", str(args.clients * 2))
        tokens = [server.player("client %d" % i)[1] for i in range(args.clients)]

        def client(token):
            times = []
            for _ in range(args.posts):
                start = time.perf_counter()
                status, body = server.request("POST", "/v1/runs", run, token=token)
                times.append(time.perf_counter() - start)
                assert status == 201, (status, body)
            return times

        start = time.perf_counter()
        with concurrent.futures.ThreadPoolExecutor(args.clients) as pool:
            latencies = sorted(t for times in pool.map(client, tokens) for t in times)
        wall = time.perf_counter() - start
        server.stop()
        p = lambda q: latencies[min(len(latencies) - 1, int(q * len(latencies)))] * 1000
        print("%d clients, %d posts, %d verifiers: p50 %.0f ms, p99 %.0f ms, max %.0f ms, "
              "%.1f posts/s" % (args.clients, len(latencies), args.workers, p(0.5), p(0.99),
                                latencies[-1] * 1000, len(latencies) / wall))


if __name__ == "__main__":
    main()
