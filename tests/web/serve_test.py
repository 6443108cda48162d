#!/usr/bin/env python3
"""The web server gives a browser the page's own files and nothing else of the build tree."""
import functools
import http.client
import http.server
import importlib.util
import os
import tempfile
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location(
    "serve", os.path.join(HERE, "..", "..", "tools", "web", "serve.py"))
serve = importlib.util.module_from_spec(spec)
spec.loader.exec_module(serve)


class WebServe(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        root = os.path.join(cls.tmp.name, "build-web")
        os.makedirs(os.path.join(root, "src", "app"))
        files = {"abismo.html": "page", "abismo.js": "code", "abismo.wasm": "wasm",
                 "CMakeCache.txt": "cache", "build.ninja": "rules",
                 os.path.join("src", "app", "stray.js"): "stray"}
        for name, text in files.items():
            with open(os.path.join(root, name), "w") as f:
                f.write(text)
        with open(os.path.join(cls.tmp.name, "outside.js"), "w") as f:
            f.write("outside")
        handler = functools.partial(serve.GameHandler, directory=root)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()
        cls.tmp.cleanup()

    def get(self, path, method="GET"):
        conn = http.client.HTTPConnection("127.0.0.1", self.server.server_address[1], timeout=10)
        conn.request(method, path)
        response = conn.getresponse()
        body = response.read().decode(errors="replace")
        conn.close()
        return response.status, response.getheader("Content-Type"), body

    def test_the_page_and_its_files_are_served(self):
        for path, body, content_type in [("/", "page", "text/html"),
                                         ("/abismo.html?autoplay&seed=1", "page", "text/html"),
                                         ("/abismo.js", "code", "text/javascript"),
                                         ("/abismo.wasm", "wasm", "application/wasm")]:
            with self.subTest(path=path):
                status, got_type, got = self.get(path)
                self.assertEqual(status, 200)
                self.assertEqual(got, body)
                self.assertTrue(got_type.startswith(content_type), got_type)

    def test_nothing_else_of_the_tree_or_beyond_it_is_served(self):
        for path in ["/CMakeCache.txt", "/build.ninja", "/src/app/stray.js", "/../outside.js",
                     "/..%2foutside.js", "/%2e%2e/outside.js", "/%2e%2e%2foutside.js",
                     "/src%2fapp%2fstray.js", "/missing.js"]:
            with self.subTest(path=path):
                status, _, body = self.get(path)
                self.assertEqual(status, 404, body)
                self.assertNotIn("outside", body)
                self.assertNotIn("stray", body)
                self.assertEqual(self.get(path, "HEAD")[0], 404)


if __name__ == "__main__":
    unittest.main()
