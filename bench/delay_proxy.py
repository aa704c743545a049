#!/usr/bin/env python3
"""A TCP proxy that delays each direction by a fixed time, to put a device server at a distance.

    delay_proxy.py LISTEN_PORT TARGET_PORT ONE_WAY_MS

Listens on 127.0.0.1:LISTEN_PORT and connects each client to 127.0.0.1:TARGET_PORT; every chunk
is passed on ONE_WAY_MS after it came, in order, so a round trip takes twice that. Prints "ready"
once it listens. Bench-only: never shipped.
"""
import asyncio
import sys


async def pipe(reader, writer, delay):
    queue = asyncio.Queue()

    async def deliver():
        loop = asyncio.get_running_loop()
        while True:
            due, data = await queue.get()
            if data is None:
                break
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            writer.write(data)
            await writer.drain()
        writer.close()

    task = asyncio.create_task(deliver())
    loop = asyncio.get_running_loop()
    try:
        while True:
            data = await reader.read(65536)
            if not data:
                break
            await queue.put((loop.time() + delay, data))
    finally:
        await queue.put((loop.time() + delay, None))
        try:
            await task
        except (ConnectionError, OSError):
            pass


async def main():
    listen, target, one_way = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]) / 1000

    async def client(reader, writer):
        try:
            up_reader, up_writer = await asyncio.open_connection("127.0.0.1", target)
        except OSError:
            writer.close()
            return
        await asyncio.gather(pipe(reader, up_writer, one_way), pipe(up_reader, writer, one_way),
                             return_exceptions=True)

    server = await asyncio.start_server(client, "127.0.0.1", listen)
    print("ready", flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    asyncio.run(main())
