#!/usr/bin/env python3
"""Serves the web page's folder on 127.0.0.1, sending FILE.br or FILE.gz (made by make web)
in place of FILE to browsers that take them. A file asked for as FILE?v=HASH (index.html's
links and import map name every file so, HASH changing with its contents) is kept by
browsers for a year without asking again; anything else, index.html first, is asked for
again before each use (a 304 answers when it is the same).

    tools/serve_web.py DIR PORT     (PORT 0: a free port; the line it prints names it)
"""
import email.utils
import http.server
import os
import sys
import urllib.parse


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript',
                      '.mjs': 'text/javascript', '.json': 'application/json'}

    # A URL with a version names those very contents: a copy of it never goes stale. The
    # pages themselves keep their names, so a browser asks again before it uses a copy: never
    # a stale mix of an old page and a new program.
    def end_headers(self):
        query = urllib.parse.urlsplit(self.path).query
        versioned = 'v' in urllib.parse.parse_qs(query)
        self.send_header('Cache-Control',
                         'public, max-age=31536000, immutable' if versioned else 'no-cache')
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        accepted = self.headers.get('Accept-Encoding', '')
        if os.path.isfile(path):
            for encoding, suffix in (('br', '.br'), ('gzip', '.gz')):
                if encoding in accepted and os.path.isfile(path + suffix):
                    modified = os.stat(path).st_mtime
                    since = self.headers.get('If-Modified-Since')
                    if since:
                        try:
                            if email.utils.parsedate_to_datetime(since).timestamp() >= int(modified):
                                self.send_response(304)
                                self.send_header('Vary', 'Accept-Encoding')
                                self.end_headers()
                                return None
                        except (TypeError, ValueError):
                            pass
                    f = open(path + suffix, 'rb')
                    self.send_response(200)
                    self.send_header('Content-Type', self.guess_type(path))
                    self.send_header('Content-Encoding', encoding)
                    self.send_header('Content-Length', str(os.fstat(f.fileno()).st_size))
                    self.send_header('Last-Modified', self.date_time_string(modified))
                    self.send_header('Vary', 'Accept-Encoding')
                    self.end_headers()
                    return f
        return super().send_head()


def main():
    folder, port = sys.argv[1], int(sys.argv[2])
    handler = lambda *a, **k: Handler(*a, directory=folder, **k)
    with http.server.ThreadingHTTPServer(('127.0.0.1', port), handler) as server:
        print(f'Serving {folder} on http://127.0.0.1:{server.server_address[1]}/', flush=True)
        server.serve_forever()


if __name__ == '__main__':
    main()
