// LoopbackFileServer: a Python HTTP server of the test's own on 127.0.0.1
// that serves the files of one folder with byte ranges (as web servers
// answer movie players), over TLS when given a certificate and key. It
// runs in a process of its own until the object goes.
#pragma once

#include <signal.h>

#include <cstdio>
#include <string>

namespace qvx_testing {

// Serves dir on 127.0.0.1 (over TLS with cert and key when given); the
// port and the process id come back on its first line.
inline constexpr char kLoopbackFileServerScript[] = R"PY(
import http.server, os, ssl, sys
folder, cert, key = sys.argv[1], sys.argv[2], sys.argv[3]
class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_GET(self):
        path = os.path.join(folder, os.path.basename(self.path))
        if not os.path.isfile(path):
            self.send_error(404); return
        data = open(path, 'rb').read()
        start, end = 0, len(data) - 1
        r = self.headers.get('Range')
        if r and r.startswith('bytes='):
            a, _, b = r[6:].partition('-')
            start = int(a) if a else 0
            end = min(int(b), end) if b else end
            self.send_response(206)
            self.send_header('Content-Range', 'bytes %d-%d/%d' % (start, end, len(data)))
        else:
            self.send_response(200)
        self.send_header('Accept-Ranges', 'bytes')
        self.send_header('Content-Length', str(end - start + 1))
        self.end_headers()
        try: self.wfile.write(data[start:end + 1])
        except (BrokenPipeError, ConnectionResetError): pass
s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
if cert:
    c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); c.load_cert_chain(cert, key)
    s.socket = c.wrap_socket(s.socket, server_side=True)
print(s.server_address[1], os.getpid(), flush=True)
s.serve_forever()
)PY";

class LoopbackFileServer {
 public:
  explicit LoopbackFileServer(const std::string& folder, const std::string& cert = "", const std::string& key = "") {
    const std::string script = folder + "/serve.py";
    if (FILE* f = std::fopen(script.c_str(), "w")) {
      std::fputs(kLoopbackFileServerScript, f);
      std::fclose(f);
    }
    // Our own fixed arguments; the folder is a temporary one of ours.
    const std::string command = "exec python3 '" + script + "' '" + folder + "' '" + cert + "' '" + key + "'";
    pipe_ = popen(command.c_str(), "r");
    if (pipe_ && std::fscanf(pipe_, "%d %d", &port_, &pid_) != 2) port_ = 0;
  }
  ~LoopbackFileServer() {
    if (pid_ > 0) kill(pid_, SIGTERM);
    if (pipe_) pclose(pipe_);
  }
  int port() const { return port_; }

 private:
  FILE* pipe_ = nullptr;
  int port_ = 0;
  int pid_ = 0;
};

}  // namespace qvx_testing
