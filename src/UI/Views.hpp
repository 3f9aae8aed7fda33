#pragma once

// Everything a view body is written with.

#include "UI/Animation.hpp"
#include "UI/Animator.hpp"
#include "UI/Build.hpp"
#include "UI/Button.hpp"
#include "UI/Color.hpp"
#include "UI/Font.hpp"
#include "UI/Event.hpp"
#include "UI/ForEach.hpp"
#include "UI/ImageView.hpp"
#include "UI/Layout.hpp"
#include "UI/Menu.hpp"
#include "UI/Paint.hpp"
#include "UI/ScrollView.hpp"
#include "UI/ShapeView.hpp"
#include "UI/Stacks.hpp"
#include "UI/State.hpp"
#include "UI/Text.hpp"
#include "UI/TextField.hpp"
#include "UI/View.hpp"
