#pragma once
// Everything a type needs to register itself.
#include "engine/reflect/event_list.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "engine/reflect/value.h"
#include "engine/reflect/value_traits.h"
