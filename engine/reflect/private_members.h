#pragma once
// Inside a class whose registration stores private fields:
//
//   class ObjectStateController : public Component {
//       PEEL_REFLECT_PRIVATE(ObjectStateController);
//       int stateIndex = 0;
//   };
//   PEEL_REFLECT(ObjectStateController, "ObjectStateController") {
//       type.stored("stateIndex", &ObjectStateController::stateIndex);
//   }
//
// The registration body is a function of the class's own namespace that the
// class names as its friend; the PEEL_REFLECT must stand in that namespace.

namespace peel {
template <class T> class TypeBuilder;
} // namespace peel

#define PEEL_REFLECT_PRIVATE(Type) friend void peelDescribe(::peel::TypeBuilder<Type>&)
