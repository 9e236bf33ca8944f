// Designs the echo canceller's filter-bank prototypes and writes them as a
// C++ source: the 4608-tap analysis prototype (natural order) and the
// 3360-tap synthesis prototype (stored as 480 rows of 7), both at 48 kHz.
//
// The bank (window N = 768, hop R = 480, output delay 4 N from the oldest
// analysis sample, i.e. 22 ms) rebuilds its input when, for every output
// phase i in [0, R) and every alias index p in [-4, 5],
//   sum_j G[j R + i] H[j R + i + p N] = (p == 4),
// with G = 768 x the synthesis prototype. Starting from two asymmetric
// windowed-sinc low-pass prototypes (peaks at 3503 and 733, cutoff fc),
// the tool alternates a per-phase least-squares step for G (pulled towards
// its start by mu) and a conjugate-gradient least-squares step for H
// (pulled towards its start by nu), then scales H to a sum of 2.00055.
// The 16 kHz bank takes every third coefficient and so the phases that are
// multiples of 3: the same conditions hold there.
//
// Usage: aec_bank_design OUT.cc [fc mu nu rounds]
// The committed tables: fc 0.000651, mu 1e-8, nu 1000, rounds 20.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using std::vector;

constexpr int N = 768, R = 480, KA = 4608, KS = 3360, P0 = 4, PMIN = -4, PMAX = 5, NP = PMAX - PMIN + 1;
double Sinc(double x) { return std::fabs(x) < 1e-12 ? 1.0 : std::sin(M_PI * x) / (M_PI * x); }
// Asymmetric window: raised cosine rising over [0, c], falling over [c, len).
double AsymWin(int t, int c, int len) {
  if (t <= c) return 0.5 - 0.5 * std::cos(M_PI * (t + 0.5) / (c + 1.0));
  return 0.5 + 0.5 * std::cos(M_PI * (t - c) / double(len - c));
}
vector<double> Proto(int len, int c, double fc) {
  vector<double> h(len);
  for (int t = 0; t < len; ++t) h[t] = 2 * fc * Sinc(2 * fc * (t - c)) * AsymWin(t, c, len);
  return h;
}
bool Solve(vector<double> A, vector<double> b, int n, vector<double>& x) {
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(A[r * n + c]) > std::fabs(A[p * n + c])) p = r;
    if (std::fabs(A[p * n + c]) < 1e-300) return false;
    for (int k = 0; k < n; ++k) std::swap(A[c * n + k], A[p * n + k]);
    std::swap(b[c], b[p]);
    for (int r = 0; r < n; ++r)
      if (r != c) {
        double f = A[r * n + c] / A[c * n + c];
        for (int k = 0; k < n; ++k) A[r * n + k] -= f * A[c * n + k];
        b[r] -= f * b[c];
      }
  }
  x.resize(n);
  for (int c = 0; c < n; ++c) x[c] = b[c] / A[c * n + c];
  return true;
}
double Hat(const vector<double>& h, int s) { return s >= 0 && s < KA ? h[s] : 0.0; }
// residual r(i,p) = sum_j G[jR+i] H[jR+i+pN] - delta
void Residual(const vector<double>& H, const vector<double>& G, double& rms, double& mx) {
  double s = 0;
  mx = 0;
  for (int i = 0; i < R; ++i)
    for (int p = PMIN; p <= PMAX; ++p) {
      double w = 0;
      for (int j = 0; j < 7; ++j) w += G[j * R + i] * Hat(H, j * R + i + p * N);
      double r = w - (p == P0 ? 1.0 : 0.0);
      s += r * r;
      mx = std::max(mx, std::fabs(r));
    }
  rms = std::sqrt(s / (R * NP));
}
void GStep(const vector<double>& H, vector<double>& G, const vector<double>& G0, double mu) {
  for (int i = 0; i < R; ++i) {
    vector<double> A(49, 0.0), b(7, 0.0);
    for (int p = PMIN; p <= PMAX; ++p) {
      double row[7];
      for (int j = 0; j < 7; ++j) row[j] = Hat(H, j * R + i + p * N);
      double t = p == P0 ? 1.0 : 0.0;
      for (int a = 0; a < 7; ++a) {
        b[a] += row[a] * t;
        for (int c = 0; c < 7; ++c) A[a * 7 + c] += row[a] * row[c];
      }
    }
    for (int a = 0; a < 7; ++a) {
      A[a * 7 + a] += mu;
      b[a] += mu * G0[a * R + i];
    }
    vector<double> x;
    if (Solve(A, b, 7, x))
      for (int j = 0; j < 7; ++j) G[j * R + i] = x[j];
  }
}
// H-step: CG on normal equations of  sum (M h - d)^2 + nu |h - h0|^2
void HStep(vector<double>& H, const vector<double>& G, const vector<double>& H0, double nu, int iters) {
  auto applyM = [&](const vector<double>& h, vector<double>& out) {  // out[(i,p)]
    out.assign(R * NP, 0.0);
    for (int i = 0; i < R; ++i)
      for (int p = PMIN; p <= PMAX; ++p) {
        double w = 0;
        for (int j = 0; j < 7; ++j) w += G[j * R + i] * Hat(h, j * R + i + p * N);
        out[i * NP + (p - PMIN)] = w;
      }
  };
  auto applyMt = [&](const vector<double>& r, vector<double>& out) {
    out.assign(KA, 0.0);
    for (int i = 0; i < R; ++i)
      for (int p = PMIN; p <= PMAX; ++p) {
        double v = r[i * NP + (p - PMIN)];
        for (int j = 0; j < 7; ++j) {
          int s = j * R + i + p * N;
          if (s >= 0 && s < KA) out[s] += G[j * R + i] * v;
        }
      }
  };
  vector<double> d(R * NP, 0.0);
  for (int i = 0; i < R; ++i) d[i * NP + (P0 - PMIN)] = 1.0;
  // normal eq: (M^T M + nu I) h = M^T d + nu h0
  auto applyA = [&](const vector<double>& h, vector<double>& out) {
    vector<double> t;
    applyM(h, t);
    applyMt(t, out);
    for (int s = 0; s < KA; ++s) out[s] += nu * h[s];
  };
  vector<double> b;
  applyMt(d, b);
  for (int s = 0; s < KA; ++s) b[s] += nu * H0[s];
  vector<double> Ah;
  applyA(H, Ah);
  vector<double> r(KA), p(KA), Ap;
  for (int s = 0; s < KA; ++s) r[s] = b[s] - Ah[s];
  p = r;
  double rr = 0;
  for (double v : r) rr += v * v;
  for (int k = 0; k < iters; ++k) {
    applyA(p, Ap);
    double pAp = 0;
    for (int s = 0; s < KA; ++s) pAp += p[s] * Ap[s];
    double a = rr / pAp;
    for (int s = 0; s < KA; ++s) {
      H[s] += a * p[s];
      r[s] -= a * Ap[s];
    }
    double rr2 = 0;
    for (double v : r) rr2 += v * v;
    if (rr2 < 1e-30) break;
    for (int s = 0; s < KA; ++s) p[s] = r[s] + rr2 / rr * p[s];
    rr = rr2;
  }
}
int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s OUT.cc [fc mu nu rounds]\n", argv[0]);
    return 2;
  }
  const double fc = argc > 2 ? atof(argv[2]) : 0.000651;
  const double mu = argc > 3 ? atof(argv[3]) : 1e-8;
  const double nu = argc > 4 ? atof(argv[4]) : 1000.0;
  const int rounds = argc > 5 ? atoi(argv[5]) : 20;
  vector<double> H0 = Proto(KA, 3503, fc), G0 = Proto(KS, 733, fc);
  double sh = 0;
  for (double v : H0) sh += v;
  for (double& v : H0) v *= 2.00055 / sh;
  double w = 0;
  for (int t = 0; t < KS; ++t) w += G0[t] * Hat(H0, t + P0 * N);
  for (double& v : G0) v *= R / w;
  vector<double> H = H0, G = G0;
  double rms, mx;
  for (int k = 0; k < rounds; ++k) {
    GStep(H, G, G0, mu);
    HStep(H, G, H0, nu, 200);
  }
  Residual(H, G, rms, mx);
  double sH = 0;
  for (double v : H) sH += v;
  const double scale = 2.00055 / sH;
  for (double& v : H) v *= scale;
  for (double& v : G) v /= scale;
  Residual(H, G, rms, mx);
  FILE* out = fopen(argv[1], "w");
  if (out == nullptr) {
    perror(argv[1]);
    return 1;
  }
  fprintf(out, "// Written by tools/aecbank/aec_bank_design (fc %g, mu %g, nu %g, rounds %d); do not edit.\n", fc, mu,
          nu, rounds);
  fprintf(out, "// Reconstruction residual: rms %.3g, max %.3g.\n", rms, mx);
  fprintf(out, "#include \"audio/AudioEngine/aqe/aec/tnd_aec_filter_bank.h\"\n\n");
  fprintf(out, "const float ANALYSIS_FILTER_ASYMD1536_TAPS_48[4608] = {\n");
  for (int t = 0; t < KA; ++t) fprintf(out, "%.9gf,%s", H[t], t % 6 == 5 ? "\n" : " ");
  fprintf(out, "};\n\nconst float SYNTH48_FILTER_ASYMD1536_TAPS[3360] = {\n");
  for (int s = 0; s < KS; ++s) {
    const int k = (s % 7) * 480 + s / 7;  // stored index s = (k mod 480) * 7 + k div 480
    fprintf(out, "%.9gf,%s", G[k] / N, s % 7 == 6 ? "\n" : " ");
  }
  fprintf(out, "};\n");
  fclose(out);
  fprintf(stderr, "residual rms %.3g max %.3g\n", rms, mx);
  return 0;
}
