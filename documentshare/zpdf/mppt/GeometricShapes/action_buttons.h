// Action buttons: a bevel whose face carries a pictogram. The bevel's
// paths come first, the icon's last; the icon is sized by the face and
// centred on the shape's centre point.
#pragma once

#include "documentshare/zpdf/mppt/GeometricShapes/solid_shapes.h"

namespace pd_geometric {

class Home : public Bevel {
 public:
  explicit Home(const GeometricProperty& property) : Bevel(property) {}
  bool MakePaths() override;
};

class Help : public Bevel {
 public:
  explicit Help(const GeometricProperty& property) : Bevel(property) {}
  bool MakePaths() override;
};

class Information : public Bevel {
 public:
  explicit Information(const GeometricProperty& property) : Bevel(property) {}
  bool MakePaths() override;
};

class Return : public Bevel {
 public:
  explicit Return(const GeometricProperty& property) : Bevel(property) {}
  bool MakePaths() override;
};

class ActionButtonDocument : public Bevel {
 public:
  explicit ActionButtonDocument(const GeometricProperty& property) : Bevel(property) {}
  bool MakePaths() override;
};

class Sound : public Bevel {
 public:
  explicit Sound(const GeometricProperty& property) : Bevel(property) {}
  bool MakePaths() override;
};

class Movie : public Bevel {
 public:
  explicit Movie(const GeometricProperty& property) : Bevel(property) {}
  bool MakePaths() override;
};

// A triangle pointing left; the forward button mirrors it.
class BackOrPrevious : public Bevel, public Transformable {
 public:
  explicit BackOrPrevious(const GeometricProperty& property) : Bevel(property) {}
  bool MakePaths() override;
};

class ForwardOrNext : public BackOrPrevious {
 public:
  explicit ForwardOrNext(const GeometricProperty& property) : BackOrPrevious(property) {}
  bool Transform() override;
};

// A bar and a triangle at the left; the end button mirrors them.
class Beginning : public Bevel, public Transformable {
 public:
  explicit Beginning(const GeometricProperty& property) : Bevel(property) {}
  bool MakePaths() override;
};

class End : public Beginning {
 public:
  explicit End(const GeometricProperty& property) : Beginning(property) {}
  bool Transform() override;
};

}  // namespace pd_geometric
