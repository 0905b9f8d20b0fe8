"""A SOCKS5 relay for the tests (CONNECT to IPv4 addresses only), on loopback.

With --user/--password it demands the user name and password method;
without, it picks "no authentication"."""
import argparse
import asyncio
import signal
import socket
import struct


async def pipe(reader, writer):
    try:
        while True:
            data = await reader.read(65536)
            if not data:
                break
            writer.write(data)
            await writer.drain()
    except (ConnectionError, asyncio.CancelledError):
        pass
    finally:
        writer.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True, help="0: one the system picks")
    parser.add_argument("--user")
    parser.add_argument("--password")
    args = parser.parse_args()
    need_login = args.user is not None

    async def handle(reader, writer):
        try:
            version, count = await reader.readexactly(2)
            methods = await reader.readexactly(count)
            wanted = 2 if need_login else 0
            if version != 5 or wanted not in methods:
                writer.write(b"\x05\xff")
                return writer.close()
            writer.write(bytes([5, wanted]))
            if need_login:
                _, ulen = await reader.readexactly(2)
                user = await reader.readexactly(ulen)
                (plen,) = await reader.readexactly(1)
                password = await reader.readexactly(plen)
                ok = user == args.user.encode() and password == args.password.encode()
                writer.write(b"\x01\x00" if ok else b"\x01\x01")
                if not ok:
                    return writer.close()
            head = await reader.readexactly(4)
            if head[:2] != b"\x05\x01" or head[3] != 1:
                writer.write(b"\x05\x07\x00\x01" + bytes(6))
                return writer.close()
            address = socket.inet_ntoa(await reader.readexactly(4))
            (port,) = struct.unpack("!H", await reader.readexactly(2))
            try:
                target_reader, target_writer = await asyncio.open_connection(address, port)
            except OSError:
                writer.write(b"\x05\x05\x00\x01" + bytes(6))
                return writer.close()
            writer.write(b"\x05\x00\x00\x01" + socket.inet_aton("127.0.0.1") + struct.pack("!H", port))
            await writer.drain()
            await asyncio.gather(pipe(reader, target_writer), pipe(target_reader, writer))
        except (asyncio.IncompleteReadError, ConnectionError):
            writer.close()

    async def serve():
        server = await asyncio.start_server(handle, "127.0.0.1", args.port)
        stop = asyncio.Event()
        asyncio.get_running_loop().add_signal_handler(signal.SIGTERM, stop.set)
        print("ready", server.sockets[0].getsockname()[1], flush=True)
        async with server:
            await stop.wait()

    asyncio.run(serve())


if __name__ == "__main__":
    main()
